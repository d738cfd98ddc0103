# Writes a C++ source that holds the bytes of a file, for the program to carry them built in:
#   cmake -DINPUT=file -DOUTPUT=source.cpp -DHEADER=folder/header.h -DFUNCTION=name -P embed_file.cmake
# The source defines `std::span<const std::uint8_t> varnik::FUNCTION()`, declared in HEADER.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
# Sixteen bytes a line.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
string(REPEAT "0x..," 16 line_pattern)
string(REGEX REPLACE "(${line_pattern})" "\\1\n" hex "${hex}")
file(WRITE "${OUTPUT}.new"
  "// Generated from ${INPUT} by cmake/embed_file.cmake; do not edit.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace varnik {\n\nnamespace {\n\n"
  "alignas(64) const std::uint8_t embedded_bytes[${byte_count} + 1] = {\n${hex}0};\n\n"
  "}  // namespace\n\n"
  "std::span<const std::uint8_t> ${FUNCTION}() { return {embedded_bytes, ${byte_count}}; }\n\n"
  "}  // namespace varnik\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
