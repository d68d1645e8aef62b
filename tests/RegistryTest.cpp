// The registry of open documents: which documents it holds, and where, as
// documents are opened and closed in any order.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "src/api/Registry.h"

namespace {

std::vector<CTamsel*> Entries() {
    std::vector<CTamsel*> entries;
    for (TamselLong i = 0; i < g_DocRegistry.GetCount(); ++i)
        if (CTamsel* document = g_DocRegistry.GetAt(i)) entries.push_back(document);
    std::sort(entries.begin(), entries.end());
    return entries;
}

struct Open {
    void* handle;
    TamselLong number;
};

// Every open document reads as itself, stands in the registry once, at the
// entry it knows, and nothing else does but the documents open before.
void ExpectRegistered(const std::vector<Open>& open, const std::vector<CTamsel*>& before) {
    std::vector<CTamsel*> expected = before;
    for (const Open& o : open) {
        ASSERT_EQ(ConfigGetLongValue(o.handle, L"", L"k", -1), o.number);
        const RegisteredDocument* document = static_cast<RegisteredDocument*>(DocumentFor(o.handle));
        ASSERT_NE(document, nullptr);
        ASSERT_EQ(g_DocRegistry.GetAt(document->entry), document) << "a document's entry is another's";
        expected.push_back(static_cast<CTamsel*>(o.handle));
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(Entries(), expected);
    ASSERT_EQ(OpenDocumentCount(), static_cast<TamselLong>(expected.size()));
}

// Far more than 64 closes in no order, with opens between them that rebuild
// the entries without the closed ones.
TEST(Registry, ClosesInAnyOrderLeaveEveryOtherDocumentRegistered) {
    const std::vector<CTamsel*> before = Entries();
    std::vector<Open> open;
    std::mt19937 random(64);
    TamselLong opened = 0;
    const auto openOne = [&] {
        std::string text = "k=" + std::to_string(opened);
        void* handle = ConfigOpenIni(&text[0]);
        ASSERT_NE(handle, nullptr);
        open.push_back({handle, opened++});
    };
    for (int i = 0; i < 200; ++i) ASSERT_NO_FATAL_FAILURE(openOne());
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        if (step % 10 == 9) {
            ASSERT_NO_FATAL_FAILURE(openOne());
        } else {
            const size_t victim = random() % open.size();
            ASSERT_EQ(ConfigCloseIni(open[victim].handle), 1);
            EXPECT_EQ(ConfigGetLongValue(open[victim].handle, L"", L"k", -1), 0);
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(victim));
        }
        ASSERT_NO_FATAL_FAILURE(ExpectRegistered(open, before));
        if (open.empty()) break;
    }
    for (const Open& o : open) EXPECT_EQ(ConfigCloseIni(o.handle), 1);
    EXPECT_EQ(Entries(), before);
}

}  // namespace
