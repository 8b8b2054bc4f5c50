# Tests that play films through the media backend while being read from a
# course store: under a fully loaded machine the backend can miss its first
# picture, so they run with nothing else beside them.
set_tests_properties(
  "media_ui_tests.CourseStore.MembersPlayWithoutAFileOnDisk"
  PROPERTIES RUN_SERIAL TRUE)
