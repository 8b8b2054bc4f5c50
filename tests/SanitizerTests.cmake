# Under AddressSanitizer (tools/sanitize.sh): the web engine (Chromium,
# through Qt WebEngine) frees some of its own objects through a base class
# of a different size, which the new/delete type check stops at
# (libQt6WebEngineCore allocates and frees the block itself, no frame of
# ours is involved). That one check is turned off for the tests that load
# the engine; every other check stays on.
set(_web_engine_tests
  "questions_ui_tests.ExportedPage.AnswersScoreInABrowserAndTheirActionsRun")
set_tests_properties(${_web_engine_tests} PROPERTIES
  ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::new_delete_type_mismatch=0")

# The browser under a real X server: with full (slow) unwinding on every
# allocation, the engine's threads all wait on the system unwinder's lock
# and the test never ends. That test unwinds by frame pointers instead;
# findings still stop it.
set_tests_properties(
  "platform_web_tests.WebBrowserTest.OnXWithAndWithoutOpenGLTheBrowserShowsItsPage"
  PROPERTIES ENVIRONMENT_MODIFICATION
  "ASAN_OPTIONS=string_append::new_delete_type_mismatch=0:fast_unwind_on_malloc=1")
