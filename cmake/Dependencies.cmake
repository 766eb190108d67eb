# Every third-party library Pictavo uses, found once here; targets link what they need.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Multimedia MultimediaWidgets DBus)
find_package(QCoro6 REQUIRED COMPONENTS Core)
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(ZXing REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
if(NOT PICTAVO_FUZZ)
  # The fuzzers' clang would need an OpenMP runtime of its own; no reader they link uses it.
  find_package(OpenMP REQUIRED COMPONENTS CXX)
endif()

pkg_check_modules(XCB REQUIRED IMPORTED_TARGET
  xcb xcb-shm xcb-randr xcb-keysyms xcb-xtest xcb-xfixes xcb-composite xcb-xinput
  xcb-xkb xcb-ewmh xcb-icccm xcb-image xcb-damage)
# Key names for the keystroke overlay.
pkg_check_modules(XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET
  libavcodec libavformat libavfilter libavutil libswscale libswresample)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
pkg_check_modules(TESSERACT REQUIRED IMPORTED_TARGET tesseract lept)
pkg_check_modules(HEIF REQUIRED IMPORTED_TARGET libheif)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo cairo-pdf)
pkg_check_modules(DEFLATE REQUIRED IMPORTED_TARGET libdeflate)

find_path(PHONENUMBER_INCLUDE_DIR phonenumbers/phonenumberutil.h REQUIRED)
find_library(PHONENUMBER_LIBRARY phonenumber REQUIRED)
add_library(phonenumber::phonenumber UNKNOWN IMPORTED)
set_target_properties(phonenumber::phonenumber PROPERTIES
  IMPORTED_LOCATION ${PHONENUMBER_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${PHONENUMBER_INCLUDE_DIR})

if(PICTAVO_TESTS)
  find_package(GTest REQUIRED)
  # Only a test's cross-check of our property lists reads them with libplist.
  pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
  find_package(Qt6 REQUIRED COMPONENTS Test)
endif()
if(PICTAVO_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
