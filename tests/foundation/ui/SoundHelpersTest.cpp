// The sound helpers: the program's wave resources played through the
// platform, to a recording output.
#include "foundation/ui/WindowHelpers.h"

#include "platform/core/Modal.h"
#include "platform/gdi/GuiInit.h"
#include "platform/resources/EmbeddedFiles.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/WaveTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using wavetest::RecordingOutput;

// Answers every modal step with IDOK and keeps a copy in `boxes`, so that a test can check both
// what was reported and that nothing was.
class SoundHelpers : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        RegisterEmbeddedResources();
    }
    void SetUp() override
    {
        m_modalHook.emplace([this](platform::ModalStep& step) -> std::optional<int> {
            boxes.push_back(step);
            return IDOK;
        });
    }

    std::vector<platform::ModalStep> boxes;

private:
    // Declared after `boxes` and so destroyed before it: the hook's lambda writes to that vector.
    std::optional<testsupport::ScopedModalHook> m_modalHook;
};

TEST_F(SoundHelpers, WaveResourcesPlayToTheEndWhenThereIsADevice)
{
    RecordingOutput out;
    EXPECT_TRUE(HasWaveOutDevice());
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas below capture nothing; they give both
        // helpers the same shape.
        BOOL (*play)();
        size_t samples; // bytes of the sound's data chunk
    } cases[] = {
        {"BEEP", [] { return PlayBeep(); }, 7056},
        {"CLICK", [] { return PlayWaveResource("CLICK"); }, 792},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One recorder serves both cases, so the earlier start has to go for the count of one to
        // hold.
        out.starts.clear();
        EXPECT_TRUE(c.play());
        ASSERT_EQ(out.starts.size(), 1u);
        EXPECT_EQ(out.starts[0].samples.size(), c.samples);
        EXPECT_TRUE(out.starts[0].wait);
        EXPECT_EQ(out.starts[0].info.samplesPerSec, 22050u);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SoundHelpers, AMissingResourceIsReportedByName)
{
    RecordingOutput out;
    EXPECT_FALSE(PlayWaveResource("TRUMPET"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Can't Find Resource: TRUMPET");
    // The mask leaves only the icon bits, so the choice of buttons does not affect the check.
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_TRUE(out.starts.empty());
}

TEST_F(SoundHelpers, WithoutADeviceNothingIsPlayedOrSaid)
{
    // Built with false, the recorder makes HasWaveOutDevice() answer no. Even TRUMPET, which does
    // not exist, raises no box here: the lack of a device settles the call before a missing
    // resource would be reported.
    RecordingOutput out(false);
    EXPECT_FALSE(HasWaveOutDevice());
    EXPECT_FALSE(PlayBeep());
    EXPECT_FALSE(PlayWaveResource("CLICK"));
    EXPECT_FALSE(PlayWaveResource("TRUMPET"));
    EXPECT_TRUE(out.starts.empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SoundHelpers, SystemBeepPlaysTheBeepAtOnce)
{
    RecordingOutput out;
    SystemBeep(MB_ICONEXCLAMATION);
    ASSERT_EQ(out.starts.size(), 1u);
    // The difference from PlayBeep: the same 7056 bytes are started, but without waiting for the
    // end.
    EXPECT_FALSE(out.starts[0].wait);
    EXPECT_EQ(out.starts[0].samples.size(), 7056u);
}

} // namespace
