// The registry of open documents: which documents it holds, and where, as
// documents are opened and closed in any order.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "src/api/Registry.h"

using namespace tamsel;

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

void* OpenNumbered(TamselLong number) {
    std::string text = "k=" + std::to_string(number);
    return ConfigOpenIni(&text[0]);
}

// Enough documents open at once for the set of open handles to grow many
// times over, every fourth closed as soon as it is open: each growth keeps
// every open handle open and the last 64 closed (whose memory no new
// document can take) closed. A growth that lost one handle would lose it for
// good, so one look at them all at the end sees it.
TEST(Registry, GrowthKeepsEveryHandleOpenOrClosedAsItWas) {
    const std::vector<CTamsel*> before = Entries();
    std::vector<Open> open;
    std::vector<void*> closed;
    for (TamselLong number = 0; number < 4096; ++number) {
        void* handle = OpenNumbered(number);
        ASSERT_NE(handle, nullptr);
        if (number % 4 == 3) {
            ASSERT_EQ(ConfigCloseIni(handle), 1);
            closed.push_back(handle);
        } else {
            open.push_back({handle, number});
        }
    }
    ASSERT_NO_FATAL_FAILURE(ExpectRegistered(open, before));
    for (size_t i = closed.size() - 64; i < closed.size(); ++i)
        EXPECT_EQ(ConfigGetLongValue(closed[i], L"", L"k", -1), 0);
    for (const Open& o : open) EXPECT_EQ(ConfigCloseIni(o.handle), 1);
    EXPECT_EQ(Entries(), before);
}

// Closes that leave more nulls among the entries than documents stay open,
// then the open that rebuilds the entries without them. Every open document
// stays registered at its new entry: the first entry's too, once a first
// rebuild has dropped whatever nulls the tests before left, and one that
// moves to the first entry. The last 64 closed (whose memory no new
// document can take) stay closed.
TEST(Registry, RebuildKeepsEveryOpenDocumentAtItsEntry) {
    const std::vector<CTamsel*> before = Entries();
    std::vector<Open> open;
    TamselLong opened = 0;
    const auto openOne = [&] {
        void* handle = OpenNumbered(opened);
        ASSERT_NE(handle, nullptr);
        open.push_back({handle, opened++});
    };
    // Closes the documents from index `from` on but the last, in the order
    // opened, which leaves their entries nulls; then opens the document whose
    // open rebuilds the entries.
    const auto closeAndRebuild = [&](size_t from) {
        std::vector<void*> closed;
        while (open.size() - from > 1) {
            closed.push_back(open[from].handle);
            ASSERT_EQ(ConfigCloseIni(closed.back()), 1);
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(from));
        }
        ASSERT_NO_FATAL_FAILURE(openOne());
        ASSERT_NO_FATAL_FAILURE(ExpectRegistered(open, before));
        for (size_t i = closed.size() - 64; i < closed.size(); ++i)
            EXPECT_EQ(ConfigGetLongValue(closed[i], L"", L"k", -1), 0);
    };
    ASSERT_NO_FATAL_FAILURE(openOne());
    const struct {
        const char* name;
        bool closeFirst;  // the documents opened in rounds before too
    } rounds[] = {{"nulls left before", false}, {"the first entry open", false}, {"the first entry closed", true}};
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.name);
        const size_t batch = open.size();
        for (int i = 0; i < 100; ++i) ASSERT_NO_FATAL_FAILURE(openOne());
        ASSERT_NO_FATAL_FAILURE(closeAndRebuild(round.closeFirst ? 0 : batch));
    }
    // Each document closes from the entry it knows, leaving the others'.
    while (!open.empty()) {
        ASSERT_EQ(ConfigCloseIni(open.front().handle), 1);
        open.erase(open.begin());
        ASSERT_NO_FATAL_FAILURE(ExpectRegistered(open, before));
    }
    EXPECT_EQ(Entries(), before);
}

// Far more than 64 closes in no order, with opens between them that rebuild
// the entries without the closed ones.
TEST(Registry, ClosesInAnyOrderLeaveEveryOtherDocumentRegistered) {
    const std::vector<CTamsel*> before = Entries();
    std::vector<Open> open;
    std::mt19937 random(64);
    TamselLong opened = 0;
    const auto openOne = [&] {
        void* handle = OpenNumbered(opened);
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
