// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/SplashForm.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

// The logo lives in the program's resources, linked from a static library,
// so they are registered by hand before the first use. Outside any
// namespace, as the resource system asks.
static void InitProgramResources() {
  Q_INIT_RESOURCE(app);
}

namespace horvane::app {
namespace {

bool splashShown = false;

}  // namespace

TSplashForm::TSplashForm(QWidget* parent) : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  InitProgramResources();
  setObjectName("SplashForm");
  setFixedSize(341, 148);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* panel = new QFrame(this);
  panel->setObjectName("Panel1");
  panel->setFrameShape(QFrame::Box);
  panel->setLineWidth(1);
  panel->setAutoFillBackground(true);
  QPalette black = panel->palette();
  black.setColor(QPalette::Window, Qt::black);
  black.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
  panel->setPalette(black);
  layout->addWidget(panel);
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(8, 9, 8, 9);
  auto* logo = new QLabel(panel);
  logo->setObjectName("LogoImage");
  logo->setPixmap(QPixmap(QStringLiteral(":/horvane/logo.png")));
  logo->setAlignment(Qt::AlignCenter);
  panelLayout->addWidget(logo);

  Timer1.setSingleShot(true);
  Timer1.setInterval(kShowMilliseconds);
  connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  // The timer runs from the window's creation.
  Timer1.start();

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
}

bool TSplashForm::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) FormActivate();
  return QDialog::event(event);
}

void TSplashForm::FormActivate() {
  // Switched on again, not restarted: the splash never outstays its time.
  if (!Timer1.isActive()) Timer1.start();
}

void TSplashForm::Timer1Timer() {
  Timer1.stop();
  accept();
}

void TSplashForm::ShowOnce() {
  if (splashShown) return;
  TSplashForm splash;
  splash.exec();
  splashShown = true;
}

bool TSplashForm::Shown() {
  return splashShown;
}

void TSplashForm::MarkShown() {
  splashShown = true;
}

}  // namespace horvane::app
