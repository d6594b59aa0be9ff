# TV_TSAN: the whole build under ThreadSanitizer, for the tests of the thread kernel,
# the application shell, the platform and the sound players (scripts/test-tsan.sh
# builds and runs only those). Not together with TV_SANITIZE: the two runtimes exclude
# each other.
option(TV_TSAN "Build with ThreadSanitizer" OFF)
if(TV_TSAN)
  if(TV_SANITIZE)
    message(FATAL_ERROR "TV_TSAN and TV_SANITIZE cannot be combined")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
