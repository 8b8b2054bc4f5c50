// Unpacking a stored hot-spot block, packing it again and reading that back.
#include "images/HotspotArray.h"
#include "platform/core/Modal.h"
#include "store/DataChunk.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

void WriteSeed()
{
    const char* out = std::getenv("BREVAL_SEED_OUT");
    if (!out)
        return;
    // Two regions share one triangle, (0,0), (10,0), (10,10), and one action; the flags are
    // changed between the two adds.
    CHotspotArray a;
    CPointArray r;
    r.Add(0, 0);
    r.Add(10, 0);
    r.Add(10, 10);
    CDataChunk action;
    action.SetInt(14000, 1);
    action.SetString(25, "next.bmp");
    r.m_action.UpdateDataChunk(FALSE, &action);
    a.Add(r);
    r.m_nFlags = 0x21;
    a.Add(r);
    std::unique_ptr<BYTE[]> block(a.Pack());
    if (FILE* f = std::fopen((std::string(out) + "/two_regions.bin").c_str(), "wb")) {
        std::fwrite(block.get(), 1, static_cast<size_t>(a.GetPackedSize()), f);
        std::fclose(f);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Each message box gets the default answer for its type, so no run waits for a user.
    platform::SetModalHook(
        [](platform::ModalStep& step) -> std::optional<int> { return platform::DefaultMessageBoxAnswer(step.type); });
    WriteSeed();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inputs over 1 MiB are skipped, which also keeps the cast of the size to int in range.
    if (size > (1u << 20))
        return 0;
    CHotspotArray a;
    a.Unpack(data, static_cast<int>(size));
    // The hit test's answer is dropped; the call is there to run over the points of each unpacked
    // region.
    for (int i = 0; i < a.GetSize(); ++i)
        a.GetAt(i)->PointInRegion(3, 4);
    const int packed = a.GetPackedSize();
    std::unique_ptr<BYTE[]> block(a.Pack());
    if (!block)
        return 0;
    CHotspotArray b;
    b.Unpack(block.get(), packed);
    // The round trip must keep the number of regions and the packed size.
    if (b.GetSize() != a.GetSize() || b.GetPackedSize() != packed)
        std::abort();
    return 0;
}
