#include "synctex.h"

#include <gtest/gtest.h>
