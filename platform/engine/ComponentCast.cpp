/*
 * Fills the per-type cast table, an open-addressed hash with linear probing, for its owning
 * thread.
 */
#include "engine/ComponentCast.h"

namespace eng::detail {

void CastMemo::Add(const std::type_info* type, std::ptrdiff_t offset) {
    // Keeps the table at most half full, so Find's probing meets an empty slot; 16 slots grow at
    // the ninth type.
    if (!table_ || (used_ + 1) * 2 > mask_ + 1) {
        const size_t size = table_ ? (mask_ + 1) * 2 : 16;
        Entry* grown = new Entry[size]();
        for (size_t i = 0; table_ && i <= mask_; ++i)
            if (const Entry& e = table_[i]; e.type) {
                size_t j = Hash(e.type) & (size - 1);
                while (grown[j].type) j = (j + 1) & (size - 1);
                grown[j] = e;
            }
        delete[] table_;
        table_ = grown;
        mask_ = size - 1;
    }
    size_t i = Hash(type) & mask_;
    while (table_[i].type && table_[i].type != type) i = (i + 1) & mask_;
    if (!table_[i].type) ++used_;
    table_[i] = {type, offset};
}

}  // namespace eng::detail
