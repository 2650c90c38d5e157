# AddressSanitizer and UndefinedBehaviorSanitizer over the whole tree, for a
# second build that runs the same tests (scripts/test builds both). Any
# finding stops the program with a report and a failing status.
# sanitizer_defaults.c turns leak detection off in traced processes (the
# programs under chipsim), where LeakSanitizer cannot run.
option(TAVIX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(TAVIX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # GCC's flow analysis raises false alarms of this kind on instrumented code
  # (in the standard library's own headers); the normal build keeps it.
  add_compile_options(-Wno-maybe-uninitialized)
  add_library(tavix_sanitizer_defaults OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizer_defaults.c)
  # It runs before the sanitizers' shadow memory exists.
  target_compile_options(tavix_sanitizer_defaults PRIVATE -fno-sanitize=all)
  # Into every executable; a library that carried it as well would define it
  # twice in a program that links that library whole.
  link_libraries("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:tavix_sanitizer_defaults>")
endif()
