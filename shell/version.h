#pragma once
#include <string>

namespace varnik {

// "Varnik revision 5190", with " 32-bit" in the ARM build; also the UCI id name.
std::string name_and_version();

}  // namespace varnik
