#pragma once
// Moved to platform/testing, where every subsystem's tests reach it.
#include "platform/testing/HelperProcess.h"
