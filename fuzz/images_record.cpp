// A page's picture ("IMAGE": place, fit, hot spots, markers, effects and the
// picture file it names) taken into the image element in a view, as a page
// of a course hands it over, then saved back. The input is the stored record
// followed by the bytes of the picture it names: the picture is written to a
// scratch file of the named file's extension, so that every reader and the
// memory checks of the page's pictures are reached through the element. The
// same file is then read as a button's face and probed as a picture the
// author puts on the page.
#include "ImageFuzz.h"
#include "fuzz/ViewHost.h"
#include "fuzz/WindowSweep.h"
#include "images/FacePictureReader.h"
#include "images/Image.h"
#include "images/ImageElement.h"
#include "images/ImageMarker.h"
#include "images/PictureBudget.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/Wnd.h"
#include "store/DataChunk.h"
#include "store/model/ElementFactory.h"
#include "store/model/PageHost.h"

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Seeds: the element's own record of a picture with a hot spot and a
// marker, followed by a picture of each kind from the reader tests, and by
// pictures that pass the page's budget.
void WriteSeeds()
{
    const char* out = std::getenv("BREVAL_SEED_OUT");
    if (!out)
        return;
    const char* pictures[] = {"bmp_24bit.bmp",        "gif_anim_local_loop3.gif",   "jpeg_grey.jpg",
                              "pcx_8bit.pcx",         "png_rgba8.png",              "tiff_lzw.tif",
                              "wmf_inkscape_placeable.wmf", "plt_graph.plt",        "emf_inkscape.emf",
                              "big/gif_screen_8000x8000.gif", "big/bmp_8000x8000_cut.bmp",
                              "big/jpeg_cmyk_8000x8000_cut.jpg"};
    for (const char* picture : pictures) {
        const std::string path = std::string(IMAGES_FIXTURES) + "/" + picture;
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty())
            continue;
        const std::string name = std::filesystem::path(picture).filename().string();
        CDataChunk record;
        record.SetName("IMAGE");
        record.SetTypeId(IMAGE_RECORD_TYPE_ID);
        record.SetInt(0, 10);
        record.SetInt(1, 20);
        record.SetInt(2, 200);
        record.SetInt(3, 150);
        record.SetInt(IMAGE_VAR_STRETCH_TO_FIT, 1);
        record.SetString(IMAGE_VAR_FILE, CString(("C:\\BILDER\\" + name).c_str()));
        CImageMarker marker;
        marker.m_rect = CRect(2, 2, 40, 20);
        marker.m_strText = "Hier";
        marker.m_nShape = MARKER_SHAPE_RECTANGLE;
        CDataChunk nested;
        marker.UpdateDataChunk(1, &nested);
        // One marker: the count the array stores is the last index.
        record.SetInt(19001, 0);
        record.SetDataChunk(19200, &nested);
        int size = 0;
        std::unique_ptr<BYTE[]> block(record.GetHandle(&size));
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
    imagefuzz::StartOffscreenApplication();
    WriteSeeds();
    // The page's other pictures, and those of the rest of the program, take
    // all but 16 MB of their budgets: a larger picture is refused on every
    // road, and a picture that fits is decoded quickly enough for a run.
    static const char s_otherPages = 0;
    images::ChargePicture(static_cast<CPageHost*>(&Host()), images::kPagePictureBytes - (16u << 20));
    images::ChargePicture(&s_otherPages, images::kProgramPictureBytes - images::kPagePictureBytes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzseeds::DeleteWindowsAfterInput sweep;
    fuzzview::SizedHost& host = Host();
    static std::unique_ptr<CElementKindRegistration> kind = CImageElement::RegisterKind();
    if (size > (4u << 20))
        return 0;
    CDataChunk record;
    int nRecord = 0;
    if (!record.LoadFromBlock(data, static_cast<int>(size), &nRecord))
        return 0;
    // The picture the record names is the rest of the input, in the scratch
    // folder under the named file's extension.
    std::string picture;
    CString strName;
    if (record.LookupString(IMAGE_VAR_FILE, strName)) {
        picture = fuzzseeds::WriteScratchFile(data + nRecord, size - static_cast<size_t>(nRecord),
                                              "picture" + imagefuzz::Extension(strName));
        record.SetString(IMAGE_VAR_FILE, CString(picture.c_str()));
    }
    PageElementContext context;
    context.pHost = &host;
    context.nChildId = 1;
    context.rcCreate = CRect(0, 0, 300, 200);
    std::unique_ptr<CPageElement> element = CElementFactory::Create("IMAGE", context);
    if (!element)
        return 0;
    element->TakeRecord(record);
    element->Show(SW_SHOW);
    element->GetRect();
    element->GetNaturalSize();
    element->UpdateDataChunk(1, 0);
    element.reset();
    if (!picture.empty()) {
        if (HBITMAP hFace = ReadFacePicture(CString(picture.c_str()), nullptr, 40, 30))
            DeleteObject(hFace);
        CImage::IsTooLargeForPage(CString(picture.c_str()), nullptr, &host);
    }
    return 0;
}
