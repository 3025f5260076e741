/*
 * Turns one birth into a CSV line by handing its columns to the shared labelled-row formatter.
 */
#include "birth_rows.h"

std::string FormatBirthRow(const BirthRow& r, const RowLabel& label) {
    return FormatLabelledRow(label, [&r](auto&& f) { VisitBirthRow(r, f); }, [](CreatureKind k) { return KindText(k); });
}
