// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/AboutBox.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include "app/ErrorDisplay.h"
#include "shell/WebLinks.h"

// The logo lives in the program's resources, registered by hand from a
// static library. Outside any namespace, as the resource system asks.
static void InitAboutResources() {
  // Registers the resources compiled under the name app, so that the ":/horvane/logo.png" path the
  // constructor loads can be found; the constructor calls this each time a box is built.
  Q_INIT_RESOURCE(app);
}

namespace horvane::app {
namespace {

const QColor kMaroon(0x80, 0x00, 0x00);
const QColor kGreen(0x00, 0x80, 0x00);
const QColor kPressedBlue(0x00, 0x00, 0xff);

// Copies the label's palette, changes only the WindowText role and sets the palette back, so every
// other role stays as the label had it. QLabel draws its text in WindowText.
void SetTextColor(QLabel* label, const QColor& color) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
}

// Gives back a centred maroon label, bold or not, owned by `parent` so Qt deletes it with the
// panel. The caller must still add it to a layout.
QLabel* MakeLabel(const char* name, const QString& text, bool bold, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  QFont font = label->font();
  font.setBold(bold);
  label->setFont(font);
  SetTextColor(label, kMaroon);
  return label;
}

}  // namespace

QString ShownAddress(const QUrl& url) {
  QString shown = url.host() + url.path();
  while (shown.endsWith(u'/')) shown.chop(1);
  return shown;
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  InitAboutResources();
  setObjectName("AboutBox");
  setWindowTitle(QStringLiteral("Horvane"));
  // The box cannot be resized, so everything below must fit in 480 by 360 less the 8-pixel
  // margins.
  setFixedSize(kWidth, kHeight);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(8, 8, 8, 8);
  Panel = new QFrame(this);
  Panel->setObjectName("Panel1");
  Panel->setFrameShape(QFrame::StyledPanel);
  Panel->setFrameShadow(QFrame::Sunken);
  outer->addWidget(Panel);
  auto* layout = new QVBoxLayout(Panel);
  layout->setSpacing(2);

  LogoImage = new QLabel(Panel);
  LogoImage->setObjectName("LogoImage");
  LogoImage->setPixmap(QPixmap(QStringLiteral(":/horvane/logo.png")));
  // Scaled contents stretch the pixmap to exactly 325 by 129, whatever its own size. If the
  // resource cannot be loaded, the pixmap is null and the label stays blank at that size.
  LogoImage->setFixedSize(325, 129);
  LogoImage->setScaledContents(true);
  layout->addWidget(LogoImage, 0, Qt::AlignHCenter);
  layout->addSpacing(6);

  MakerNameLabel = MakeLabel("MakerNameLabel", QStringLiteral("Horvane Time Systems"), true, Panel);
  MakerStreetLabel = MakeLabel("MakerStreetLabel", QStringLiteral("1200 Example Avenue, Suite 40"),
                               true, Panel);
  MakerCityLabel = MakeLabel("MakerCityLabel", QStringLiteral("Sampleton, EX 00000"), true, Panel);
  for (QLabel* label : {MakerNameLabel, MakerStreetLabel, MakerCityLabel}) layout->addWidget(label);

  URLLabel = new QLabel(ShownAddress(shell::HomePageUrl()), Panel);
  URLLabel->setObjectName("URLLabel");
  URLLabel->setAlignment(Qt::AlignCenter);
  URLLabel->setCursor(Qt::PointingHandCursor);
  // A new font is built from the family and the label's current point size rather than copied from
  // the label. This is why the link's face can differ from the other labels.
  QFont linkFont(QStringLiteral("Arial"), URLLabel->font().pointSize());
  linkFont.setBold(true);
  linkFont.setUnderline(true);
  URLLabel->setFont(linkFont);
  URLLabel->setToolTip(shell::HomePageUrl().toString());
  SetTextColor(URLLabel, kGreen);
  // QLabel has no click signal, so presses and releases on the link reach eventFilter below.
  URLLabel->installEventFilter(this);
  layout->addWidget(URLLabel);
  layout->addSpacing(6);

  ProgramInfo = MakeLabel("ProgramInfo", QStringLiteral("Horvane Version " HORVANE_VERSION), true,
                          Panel);
  layout->addWidget(ProgramInfo);
  NoticeLabel = MakeLabel(
      "NoticeLabel", QStringLiteral("Copyright \u00a9 Horvane Time Systems. All rights reserved."),
      false, Panel);
  // 85 percent of the notice label's size, so 10 pt becomes 8.5 pt. The same font is reused for
  // LicenseLabel.
  QFont small = NoticeLabel->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  NoticeLabel->setFont(small);
  layout->addWidget(NoticeLabel);
  LicenseLabel = MakeLabel(
      "LicenseLabel",
      QStringLiteral("Free software under the GNU General Public License, version 3 or later."),
      false, Panel);
  LicenseLabel->setFont(small);
  layout->addWidget(LicenseLabel);
  layout->addStretch(1);

  auto* buttons = new QHBoxLayout();
  SupportButton = new QPushButton(QStringLiteral("Tech Support"), Panel);
  SupportButton->setObjectName("SupportButton");
  CloseButton = new QPushButton(QStringLiteral("Close"), Panel);
  CloseButton->setObjectName("CloseButton");
  // Enter presses Close.
  CloseButton->setDefault(true);
  buttons->addStretch(1);
  buttons->addWidget(SupportButton);
  buttons->addWidget(CloseButton);
  buttons->addStretch(1);
  layout->addLayout(buttons);

  connect(SupportButton, &QPushButton::clicked, this,
          Handler(this, &TAboutBox::SupportButtonClick));
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Moves the top-left so the box's centre meets the centre of the available area. For an area
    // of 0,0 to 1920 by 1040, the centre is (959,519) and rect().center() of 480 by 360 is
    // (239,179), so the box goes to (720,340). With no primary screen the box keeps its place.
    move(screen->availableGeometry().center() - rect().center());
  }
}

void TAboutBox::SupportButtonClick() {
  shell::OpenSupportPage();
}

void TAboutBox::URLLabelClick() {
  shell::OpenHomePage();
}

void TAboutBox::URLLabelMouseDown() {
  // The colour in use is saved rather than assumed green, so the release restores whatever colour
  // the label had.
  urlColor_ = URLLabel->palette().color(QPalette::WindowText);
  SetTextColor(URLLabel, kPressedBlue);
}

void TAboutBox::URLLabelMouseUp() {
  // A release with no press before it finds urlColor_ still invalid and leaves the colour alone.
  if (urlColor_.isValid()) SetTextColor(URLLabel, urlColor_);
}

// Acts only on the link label and never consumes an event itself; what it returns comes from
// QDialog::eventFilter.
bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == URLLabel) {
    if (event->type() == QEvent::MouseButtonPress) {
      RunHandler([this] { URLLabelMouseDown(); });
    } else if (event->type() == QEvent::MouseButtonRelease) {
      // The label holds the mouse while pressed, so the release comes here
      // wherever it happens; only one over the label is a click.
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // The position is in the label's own coordinates, as its rect() is.
      const bool inside = URLLabel->rect().contains(mouse->position().toPoint());
      // The colour is restored before the click's handler runs, and on every release, even one
      // away from the label.
      RunHandler([this] { URLLabelMouseUp(); });
      if (inside) RunHandler([this] { URLLabelClick(); });
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace horvane::app
