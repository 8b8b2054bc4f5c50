// A page's function button ("FCNBT": place, size, border, face text, the
// action and the pictures of its face) taken into the button element in a
// view, as a page of a course hands it over, then saved back. The input is
// the stored record followed by the bytes of the face picture it names,
// written to a scratch file of the named file's extension and read by the
// program's face reader (the picture readers), stretched to the button's
// size.
#include "ImageFuzz.h"
#include "fuzz/ViewHost.h"
#include "fuzz/WindowSweep.h"
#include "images/FacePictureReader.h"
#include "images/PictureBudget.h"
#include "platform/ui/Wnd.h"
#include "store/DataChunk.h"
#include "store/model/ElementFactory.h"
#include "store/model/PageHost.h"
#include "text/FunctionButton.h"
#include "text/FunctionButtonElement.h"
#include "text/TrackingButton.h"

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Seeds: the button's own record with a picture face of each kind the
// reader tests hold, and one whose picture passes the program's budget.
void WriteSeeds()
{
    const char* out = std::getenv("BREVAL_SEED_OUT");
    if (!out)
        return;
    const char* pictures[] = {"bmp_rle8.bmp", "bmp_24bit.bmp",  "gif_4colours.gif",
                              "jpeg_grey.jpg",    "pcx_8bit.pcx",   "png_pal4bit.png",
                              "tiff_palette.tif", "big/gif_screen_8000x8000.gif"};
    for (const char* picture : pictures) {
        std::ifstream in(std::string(IMAGES_FIXTURES) + "/" + picture, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty())
            continue;
        std::string name(picture);
        name = name.substr(name.rfind('/') + 1);
        PageElementContext context;
        context.nFunctionCode = 3;
        CFunctionButtonElement element(context);
        CFunctionButton& button = element.GetButton();
        button.m_cx = 80;
        button.m_cy = 40;
        button.m_nBorderStyle = 1;
        button.m_strFaceImage = CString(("C:\\KNOEPFE\\" + name).c_str());
        button.m_strRolloverImage = button.m_strFaceImage;
        element.UpdateDataChunk(1, 0);
        int size = 0;
        std::unique_ptr<BYTE[]> block(element.GetRecord().GetHandle(&size));
        std::string seed(reinterpret_cast<const char*>(block.get()), static_cast<size_t>(size));
        seed.append(bytes.data(), bytes.size());
        fuzzseeds::WriteSeed("seed-" + name, seed.data(), seed.size());
    }
}

fuzzview::SizedHost& Host()
{
    static fuzzview::SizedHost host;
    return host;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::EnsureGuiApplication();
    imagefuzz::SilentMessageBoxes();
    static auto previousReader = CTrackingButton::SetFacePictureReader(&ReadFacePicture);
    WriteSeeds();
    // The program's other pictures take all but 16 MB of its budget: a
    // larger face is refused, and a face that fits is decoded quickly enough
    // for a run.
    static const char s_otherPictures = 0;
    images::ChargePicture(&s_otherPictures, images::kProgramPictureBytes - (16u << 20));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzseeds::DeleteWindowsAfterInput sweep;
    static std::unique_ptr<CElementKindRegistration> kind = RegisterFunctionButtonKind();
    if (size > (4u << 20))
        return 0;
    CDataChunk record;
    int nRecord = 0;
    if (!record.LoadFromBlock(data, static_cast<int>(size), &nRecord))
        return 0;
    // The face and its rollover are the rest of the input, in the scratch
    // folder under the named file's extension.
    CString strFace;
    if (record.LookupString(FB_VAR_FACE_IMAGE, strFace)) {
        const std::string picture = fuzzseeds::WriteScratchFile(data + nRecord, size - static_cast<size_t>(nRecord),
                                                                "face" + imagefuzz::Extension(strFace));
        record.SetString(FB_VAR_FACE_IMAGE, CString(picture.c_str()));
        if (record.LookupString(FB_VAR_ROLLOVER, strFace))
            record.SetString(FB_VAR_ROLLOVER, CString(picture.c_str()));
    }
    PageElementContext context;
    context.pHost = &Host();
    context.nChildId = 1;
    context.rcCreate = CRect(0, 0, 100, 100);
    std::unique_ptr<CPageElement> element = CElementFactory::Create("FCNBT", context);
    if (!element)
        return 0;
    element->TakeRecord(record);
    element->Show(SW_SHOW);
    element->GetRect();
    element->GetNaturalSize();
    element->UpdateDataChunk(1, 0);
    return 0;
}
