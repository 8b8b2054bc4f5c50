# Under AddressSanitizer (tools/sanitize.sh): the web engine (Chromium,
# through Qt WebEngine) frees some of its own objects through a base class
# of a different size, which the new/delete type check stops at
# (libQt6WebEngineCore allocates and frees the block itself, no frame of
# ours is involved). Under UBSan, the engine's objects made without RTTI
# fail the vptr check wherever our code calls a member of theirs through
# QObject (tools/sanitize/ubsan.supp says where and why). Those two checks
# are turned off for the tests that load the engine, the second only where
# the suppressions file names; every other check stays on. A name here that
# no test has any more (a renamed test) stops ctest, so that the setting is
# not lost.
get_filename_component(_ubsan_supp "${CMAKE_CURRENT_LIST_DIR}/../tools/sanitize/ubsan.supp" ABSOLUTE)
set(_web_engine_env
  "ASAN_OPTIONS=string_append::new_delete_type_mismatch=0"
  "UBSAN_OPTIONS=string_append::suppressions=${_ubsan_supp}")
set(_web_engine_tests
  "questions_ui_tests.ExportedPage.AnswersScoreInABrowserAndShowTheirFeedback"
  "questions_ui_tests.ExportedPage.ATypedAnswerOutOfTriesShowsTheDefaultFeedback"
  "questions_ui_tests.ExportedPage.OrderedAndSeveralAnswerQuestionsScoreWhenComplete"
  "questions_ui_tests.ExportedPage.AnswerButtonsAreHighEnoughForTheirLabels"
  "questions_ui_tests.LiveExplorerTest.WithJumpsOnTheLinkIsFollowed"
  "questions_ui_tests.LiveExplorerTest.WithJumpsOffTheLinkIsRefusedAndTheConfiguredPageStays"
  "questions_ui_tests.LiveExplorerTest.LocalFilesAreAskedForAndScriptAddressesRunNothing"
  "questions_ui_tests.ExplorerCtrlTest.ALocalPageShowsAfterATestPageStartedTheEngine"
  "questions_ui_tests.LiveExplorerTest.ALocalPageReachesNothingWhateverStandsBeforeItsRule"
  # pages of this computer in a browser window (each in a process of its own)
  "platform_web_local_tests.LocalPage.ReadsNoFileOutsideItsFolder"
  "platform_web_local_tests.LocalPage.ReachesNoNetwork"
  "platform_web_local_tests.LocalPage.ShowsWhatLiesBelowItsFolder"
  "platform_web_local_tests.LocalPage.AWebPageIsNotHeldSo"
  "platform_web_local_tests.LocalPage.OpensNoConnectionAnyWay"
  "platform_web_local_tests.LocalPage.AHardLinkToAFileElsewhereIsNotItsOwn"
  "platform_web_local_tests.LocalPage.NothingOfThePageRunsBeforeItsRule"
  "platform_web_local_tests.LocalPage.ShowsNoOtherKindOfDocument"
  "platform_web_local_tests.LocalPage.ShowsItsLettersInTheEncodingItIsWrittenIn"
  "platform_web_local_tests.LocalPage.NoFrameItMakesReachesAnythingHoweverItIsMade"
  "platform_web_local_tests.LocalPage.APageTooLargeToShowIsRefusedWithItsSize"
  "questions_ui_tests.LiveExplorerTest.AWebPageAfterALocalPageRunsItsScripts"
  "shell_ui_tests.QuestionPageHtmlExport.TextKeepsItsLookAndStaysWholeInsideItsBox"
  # web and local pages in the program under a window manager (each page
  # in a program of its own, which inherits the setting)
  "shell_ui_tests.WebPageShown.OnEveryPageUnderAWindowManager"
  "shell_ui_tests.WebPageShown.LinksFollowedUnderAWindowManager"
  "shell_ui_tests.WebPageShown.KeysAndWhatStandsOverItUnderAWindowManager"
  "shell_ui_tests.WebPageShown.LinksOutOfAFolderRefusedUnderAWindowManager"
  "shell_ui_tests.WebPageShown.DrawnUnderDialogsAndRefusedLinksUnderAWindowManager"
  "shell_ui_tests.WebPageShown.TabEscapeAndTransitionsUnderAWindowManager"
  "shell_ui_tests.WebPageShown.APageOfThisComputerAskedOnceUnderAWindowManager"
  "questions_ui_tests.LiveExplorerTest.TheReaderIsToldThatAPageOfThisComputerIsShownWithoutItsScripts"
  "road_ui_tests.ExportRoad.ALearnerAnswersTheExportedQuestionPagesAndMovesBetweenThem"
  "road_ui_tests.ExportRoad.TheExportedPageShowsItsBackgroundAndWholeAnswerButtons"
  "road_ui_tests.ExportRoad.PictureNamesOfAButtonRunNoScriptInTheExportedPageAndItsNoteShows"
  "road_ui_tests.ExportRoad.TheAuthorIsToldWhatAPageOfSoundAndFilmLeavesOut"
  "road_ui_tests.ExportRoad.PagesExportedOneAfterAnotherKeepTheirLinksWhenWrittenAgain"
  "road_ui_tests.ExportRoad.TheAuthorIsToldThatAnAnswerThatStartsATestDoesNothingInTheExportedPage"
  # a browser element is among the elements deleted
  "road_ui_tests.ElementRoad.AnElementsOwnDeleteTakesItOffThePage"
  # the sample course's pages include a browser element
  "road_ui_tests.Road.LeafingThroughACourseInWriterModeChangesNothing")
foreach(_test ${_web_engine_tests})
  string(REGEX REPLACE "\\..*" "" _exe "${_test}")
  list(FIND ${_exe}_TESTS "${_test}" _found)
  if(DEFINED ${_exe}_TESTS AND _found EQUAL -1)
    message(FATAL_ERROR "tests/SanitizerTests.cmake names ${_test}, which is no test of ${_exe}")
  endif()
endforeach()
set_tests_properties(${_web_engine_tests} PROPERTIES ENVIRONMENT_MODIFICATION "${_web_engine_env}")

# The browser under a real X server: with full (slow) unwinding on every
# allocation, the engine's threads all wait on the system unwinder's lock
# and the test never ends. That test unwinds by frame pointers instead;
# findings still stop it.
set_tests_properties(
  "platform_web_tests.WebBrowserTest.OnXWithAndWithoutOpenGLTheBrowserShowsItsPage"
  PROPERTIES ENVIRONMENT_MODIFICATION
  "${_web_engine_env};ASAN_OPTIONS=string_append::fast_unwind_on_malloc=1")

# The picture budget's tests measure what reading or showing a picture
# adds to the process's resident memory at its peak. The sanitizer keeps
# freed blocks aside (256 MB by default) to catch later uses of them, so a
# reading that frees one buffer before it takes the next shows the two at
# once there, though it never holds both. A quarantine of 1 MB keeps the
# check for small blocks and lets the large ones go as the program gives
# them back.
set_tests_properties(
  "images_tests.PictureBudget.APictureWhoseHeaderAsksForHugeMemoryIsRefusedOrShownWithinTheBudget"
  "images_tests.PictureBudget.AGifOfAMillionColoursChoosesItsPaletteInBoundedMemory"
  "road_ui_tests.StrangerPages.PicturesThatAskForHugeMemoryAreShownWithinTheBudgetOrToldAsTooLarge"
  PROPERTIES ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::quarantine_size_mb=1")
