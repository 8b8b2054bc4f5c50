// The store's dialogs reached through the services the store asks for.
#include "store/ui/StoreUiServices.h"

#include "platform/core/MemFile.h"
#include "platform/core/Modal.h"
#include "resources/resource.h"
#include "store/DataChunk.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/store/ui/DialogTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

using storetest::MessageRecorder;
using storetest::StoredRecord;

TEST(DataChunk, BadVersionIsReported)
{
    dialogtest::EnsureDialogs();
    testsupport::IsolatedProfile profile;
    const StoreServicesInstaller services(MakeStoreUiServices());
    MessageRecorder boxes;
    // The record also opens the hex dump on itself.
    std::vector<UINT> dialogs;
    // The hook answers modal steps in place of a user: a dialog is noted by its template id and
    // closed with IDOK, a message box leaves its text in boxes and gets its default answer.
    auto previous = platform::SetModalHook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind == platform::ModalKind::Dialog) {
            dialogs.push_back(step.templateId);
            return IDOK;
        }
        boxes.texts.push_back(step.text.GetString());
        return platform::DefaultMessageBoxAnswer(step.type);
    });
    CDataChunk record;
    record.SetName("X");
    record.SetInt(1, 1);
    auto bytes = StoredRecord(record);
    // The record's header takes 64 bytes and the version of an entry sits 4 bytes into the entry,
    // so this is byte 68 of the block.
    bytes[64 + 4] = 1; // entry version 1
    CDataChunk loaded;
    // The load as a whole still succeeds; the bad version only costs the variable, which is then
    // not found.
    ASSERT_TRUE(loaded.LoadFromBlock(bytes.data(), static_cast<int>(bytes.size())));
    EXPECT_EQ(nullptr, loaded.FindVariable(1));
    platform::SetModalHook(previous);
    EXPECT_TRUE(boxes.Saw("Invalid Variable Version"));
    EXPECT_EQ(dialogs, std::vector<UINT>{IDD_HEX_DUMP});
}
