# Cross build for 32-bit ARM (hard float) with Debian's arm-linux-gnueabihf toolchain;
# the programs run here under qemu-arm.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(VARNIK_ARM_TRIPLE arm-linux-gnueabihf)
set(VARNIK_ARM_SYSROOT /usr/${VARNIK_ARM_TRIPLE})

set(CMAKE_C_COMPILER ${VARNIK_ARM_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VARNIK_ARM_TRIPLE}-g++)

# ARMv7-A has ldrexd/strexd, so 64-bit atomics are lock-free; VFPv3 with hard-float calls.
set(CMAKE_C_FLAGS_INIT "-march=armv7-a -mfpu=vfpv3-d16 -mfloat-abi=hard")
set(CMAKE_CXX_FLAGS_INIT "-march=armv7-a -mfpu=vfpv3-d16 -mfloat-abi=hard")

set(CMAKE_FIND_ROOT_PATH ${VARNIK_ARM_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L ${VARNIK_ARM_SYSROOT})
