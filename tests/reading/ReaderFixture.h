#pragma once
// The reader over the dictionary of the build tree, shared by the reading tests.

#include "reading/Reader.h"

namespace testsupport {

const reading::Reader& TheReader();

}  // namespace testsupport
