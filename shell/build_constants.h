#pragma once
// The few facts that differ between the 64-bit x86 build and the 32-bit ARM build.

namespace varnik::build {

#if defined(VARNIK_ARM32)
inline constexpr const char* banner_suffix = " 32-bit";
inline constexpr unsigned thread_ceiling = 1;
inline constexpr bool caps_default_hash = true;  // default hash at most 1024 MiB
#else
inline constexpr const char* banner_suffix = "";
inline constexpr unsigned thread_ceiling = 64;
inline constexpr bool caps_default_hash = false;
#endif
inline constexpr int default_hash_cap_mib = 1024;

#if defined(VARNIK_USE_POPCNT)
inline constexpr bool relies_on_popcount = true;
#else
inline constexpr bool relies_on_popcount = false;
#endif

}  // namespace varnik::build
