// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The report options dialog and the report live in print/.
#pragma once

#include "print/PrintForms.h"
