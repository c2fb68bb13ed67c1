# libFuzzer harnesses of the text readers: Word, RTF, workbook and data-file
# (CSV) bytes. Not part of CI. The fuzz preset builds them with the others;
# on their own, with Debian's clang, every library under the fuzzer's
# coverage and AddressSanitizer with UndefinedBehaviorSanitizer:
#   CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DPM_BUILD_TEXT_FUZZERS=ON \
#     -DPM_BUILD_TESTS=OFF -DPM_BUILD_BENCH=OFF -DPM_USE_CCACHE=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
#   cmake --build build/fuzz --target docx_fuzz rtf_fuzz xlsx_fuzz csv_fuzz
#   build/fuzz/fuzz/docx_fuzz -max_total_time=600 fuzz/corpus/docx
set(PM_TEXT_FUZZERS docx rtf xlsx csv)
foreach(reader ${PM_TEXT_FUZZERS})
  add_executable(${reader}_fuzz ${PROJECT_SOURCE_DIR}/fuzz/${reader}_fuzz.cpp)
  target_include_directories(${reader}_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${reader}_fuzz PRIVATE ${PM_WARNINGS})
  target_link_options(${reader}_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${reader}_fuzz PRIVATE pm_textimport)
  set_target_properties(${reader}_fuzz PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endforeach()
# The data-file reader lives with the merge commands; only its own file is
# built in, not the whole engine.
target_sources(csv_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/src/engine/cmd/datamerge/data_read.cpp)
