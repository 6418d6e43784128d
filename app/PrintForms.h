// The report options dialog and the report live in print/.
#pragma once

#include "print/PrintForms.h"
