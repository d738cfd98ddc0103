/*
 * Joins the fixed name and revision with the suffix chosen at compile time.
 */
#include "shell/version.h"

#include "shell/build_constants.h"

namespace varnik {

std::string name_and_version() { return std::string("Varnik") + " revision 5190" + build::banner_suffix; }

}  // namespace varnik
