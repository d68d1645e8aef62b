#include "src/document/StoreRefusal.h"

#include <gtest/gtest.h>

#include "src/api/LastErrorRecord.h"
#include "src/document/Document.h"
#include "tests/StoreCases.h"

// Each rule, the first one broken when several are, and what stays allowed.
// A store refused by a rule changes nothing; one allowed goes in.
TEST(StoreRefusal, NamesTheRuleAStoreBreaks) {
    for (const StoreCase& c : StoreCases()) {
        if (!c.HasNull()) {
            EXPECT_EQ(ErrorCodeOf(WhyNotStorable(c.Section(), c.Key(), c.Value(), TextEncoding::Windows1252)), c.code)
                << c.Shown();
        }
        CTamsel document;
        EXPECT_EQ(ErrorCodeOf(document.SetString(c.Section(), c.Key(), c.Value())), c.code) << c.Shown();
        EXPECT_EQ(document.m_Sections.GetCount(), c.code == TAMSEL_ERROR_NONE ? 1 : 0) << c.Shown();
    }
}
