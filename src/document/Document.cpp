#include "src/document/Document.h"

using namespace tamsel;

CTamsel::CTamsel() : m_Lines(m_Text), m_ullFileParam(0), m_bKeepLayout(false) { m_szFilePath[0] = L'\0'; }

CTamsel::~CTamsel() = default;

void CTamsel::Clear() {
    m_Lines.Clear();
    m_Text.Clear();
    ClearIndex();
}

bool CTamsel::ChooseEncoding(TextEncoding encoding) {
    // Text already stored would be written in other bytes than it was read
    // from, or checked against other limits.
    if (!m_Text.form.asciiOnly || !m_Lines.StoredAsciiAlone()) return false;
    m_Text.form.encoding = encoding;
    return true;
}
