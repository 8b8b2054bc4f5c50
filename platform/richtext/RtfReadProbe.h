// Measuring our RTF reader against Qt's HTML reader on the same content, for
// the benchmarks (which do not see Qt). The probe turns the RTF document into
// HTML once; each read builds a fresh text document.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace platform::richtext {

class RtfReadProbe {
public:
    explicit RtfReadProbe(std::string rtf);
    ~RtfReadProbe();

    // Characters in the document read from the RTF with our reader.
    size_t ReadRtf() const;
    // Characters in the document read from the same content as HTML.
    size_t ReadHtml() const;
    size_t RtfBytes() const;
    size_t HtmlBytes() const;

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};

} // namespace platform::richtext
