// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TAboutBox: the program's name, the logo, the maker, the version and the
// way to the maker's web pages. Made each time it is asked for and gone
// when it closes.
#pragma once

#include <QColor>
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace horvane::app {

class TAboutBox final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 480;
  static constexpr int kHeight = 360;

  explicit TAboutBox(QWidget* parent = nullptr);

  QFrame* Panel = nullptr;
  QLabel* LogoImage = nullptr;
  QLabel* MakerNameLabel = nullptr;
  QLabel* MakerStreetLabel = nullptr;
  QLabel* MakerCityLabel = nullptr;
  // The home page's address; opens it when clicked.
  QLabel* URLLabel = nullptr;
  QLabel* ProgramInfo = nullptr;
  QLabel* NoticeLabel = nullptr;
  // The licence the program is given under, by name; its full text is the
  // LICENSE file beside the sources and in the package's copyright file.
  QLabel* LicenseLabel = nullptr;
  QPushButton* SupportButton = nullptr;
  QPushButton* CloseButton = nullptr;

  void SupportButtonClick();
  void URLLabelClick();
  // The label turns blue while a mouse button is held on it; releasing the
  // button restores its colour.
  void URLLabelMouseDown();
  void URLLabelMouseUp();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QColor urlColor_;
};

// The address as the link label shows it: no scheme, no closing slash.
QString ShownAddress(const QUrl& url);

}  // namespace horvane::app
