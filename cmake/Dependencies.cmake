# Every dependency comes from Debian's packages (scripts/setup installs them).
find_package(Threads REQUIRED)
find_package(CURL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)
find_package(simdjson REQUIRED CONFIG)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

if(NOT DEFINED ENV{JAVA_HOME} AND EXISTS /usr/lib/jvm/java-17-openjdk-amd64)
  set(ENV{JAVA_HOME} /usr/lib/jvm/java-17-openjdk-amd64)
endif()
find_package(Java 17 REQUIRED COMPONENTS Development)
find_package(JNI REQUIRED)
include(UseJava)

find_path(PICOJSON_INCLUDE_DIR picojson.h REQUIRED)
find_path(HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
find_library(HTTPLIB_LIBRARY cpp-httplib REQUIRED)

# A CJK TrueType font for label metrics.
find_file(MIVET_FONT_FILE wqy-microhei.ttc PATHS /usr/share/fonts/truetype/wqy REQUIRED)
