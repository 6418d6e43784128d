// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/CurrentSettings.h"

namespace horvane {
namespace {

struct TSettingsInForce {
  TCurrentSettings Values;
  bool FontsSet = false;
};

// A function-local instance is built on first use, so windows created
// during start-up can reach it whatever the order of static construction.
TSettingsInForce& InForce() {
  static TSettingsInForce inForce;
  return inForce;
}

}  // namespace

TCurrentSettings& CurrentSettings() {
  return InForce().Values;
}

void PutSettingsInForce(const TCurrentSettings& values) {
  InForce().Values = values;
  InForce().FontsSet = true;
}

bool SettingsFontsSet() {
  return InForce().FontsSet;
}

}  // namespace horvane
