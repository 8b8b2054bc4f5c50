/*
 * Runs the same content through the RTF reader and through Qt's HTML parser, each time into a
 * fresh document, so that the two can be timed against each other.
 */
#include "platform/richtext/RtfReadProbe.h"

#include "platform/gdi/GuiInit.h"
#include "platform/richtext/RtfReader.h"

#include <QTextDocument>

namespace platform::richtext {

struct RtfReadProbe::Data {
    std::string rtf;
    QString html;
};

RtfReadProbe::RtfReadProbe(std::string rtf) : m_data(std::make_unique<Data>())
{
    // Text documents need Qt's application object for fonts, so this precedes the first one.
    EnsureGuiApplication();
    m_data->rtf = std::move(rtf);
    QTextDocument doc;
    RtfReader::Read(m_data->rtf.data(), m_data->rtf.size(), &doc, nullptr);
    m_data->html = doc.toHtml();
}

// Defined here because unique_ptr needs the complete Data to delete it.
RtfReadProbe::~RtfReadProbe() = default;

size_t RtfReadProbe::ReadRtf() const
{
    QTextDocument doc;
    RtfReader::Read(m_data->rtf.data(), m_data->rtf.size(), &doc, nullptr);
    return static_cast<size_t>(doc.characterCount());
}

size_t RtfReadProbe::ReadHtml() const
{
    QTextDocument doc;
    doc.setHtml(m_data->html);
    return static_cast<size_t>(doc.characterCount());
}

size_t RtfReadProbe::RtfBytes() const
{
    return m_data->rtf.size();
}

size_t RtfReadProbe::HtmlBytes() const
{
    return static_cast<size_t>(m_data->html.toUtf8().size());
}

} // namespace platform::richtext
