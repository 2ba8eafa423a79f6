# Third-party libraries, each exposed as one imported or interface target.
find_package(PkgConfig REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Test)
find_package(SQLite3 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(nlohmann_json 3.11 REQUIRED)

# MuPDF ships only static libraries and a pkg-config file whose link line is
# incomplete, so the link line is assembled here.
find_path(MUPDF_INCLUDE_DIR mupdf/fitz.h REQUIRED)
find_library(MUPDF_LIB NAMES libmupdf.a REQUIRED)
find_library(MUPDF_THIRD_LIB NAMES libmupdf-third.a REQUIRED)
pkg_check_modules(MUPDF_DEPS REQUIRED IMPORTED_TARGET
  freetype2 harfbuzz libopenjp2 jbig2dec libjpeg zlib mujs gumbo)
add_library(mupdf_static INTERFACE)
target_include_directories(mupdf_static SYSTEM INTERFACE ${MUPDF_INCLUDE_DIR})
target_link_libraries(mupdf_static INTERFACE ${MUPDF_LIB} ${MUPDF_THIRD_LIB} PkgConfig::MUPDF_DEPS m)

# libharu has neither a pkg-config file nor a CMake package.
find_path(HPDF_INCLUDE_DIR hpdf.h REQUIRED)
find_library(HPDF_LIBRARY NAMES hpdf REQUIRED)
add_library(hpdf INTERFACE)
target_include_directories(hpdf SYSTEM INTERFACE ${HPDF_INCLUDE_DIR})
target_link_libraries(hpdf INTERFACE ${HPDF_LIBRARY})

if(NOT WIN32)
  find_package(Cups 2.2 REQUIRED)
endif()

pkg_check_modules(SWSCALE REQUIRED IMPORTED_TARGET libswscale libavutil)

# The spreadsheet export's .xlsx writer.
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)

# Text of every script on the bill: fonts found by fontconfig, shaped by
# HarfBuzz, drawn from FreeType's outlines.
pkg_check_modules(TEXT_LIBS REQUIRED IMPORTED_TARGET fontconfig freetype2 harfbuzz)

# The client library of a register kept on a PostgreSQL server.
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)

if(VELMORA_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VELMORA_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()

set(CMAKE_AUTOMOC ON)
