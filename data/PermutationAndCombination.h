#pragma once
// Every ordering and every choice of n elements of an array; none for arguments out of range.
#include <optional>
#include <utility>
#include <vector>

namespace RKGame {

template <class T>
class PermutationAndCombination {
public:
    using Results = std::vector<std::vector<T>>;

    static void Swap(T& a, T& b) { std::swap(a, b); }

    static std::optional<Results> GetPermutation(const std::vector<T>& t) {
        return GetPermutation(t, 0, static_cast<int>(t.size()) - 1);
    }
    /// Copies of the whole array, one per ordering of the elements from startIndex to endIndex.
    static std::optional<Results> GetPermutation(const std::vector<T>& t, int startIndex, int endIndex) {
        if (startIndex < 0 || endIndex > static_cast<int>(t.size()) - 1) return std::nullopt;
        Results out;
        std::vector<T> work = t;
        Permute(work, startIndex, endIndex, out);
        return out;
    }
    /// Each choice of n positions keeps the array's order; none for n <= 0 or n above the size.
    static std::optional<Results> GetCombination(const std::vector<T>& t, int n) {
        if (n <= 0 || static_cast<int>(t.size()) < n) return std::nullopt;
        Results out;
        std::vector<int> chosen(n);
        Combine(t, static_cast<int>(t.size()), n, chosen, out);
        return out;
    }
    /// Every ordering of every combination, in the combinations' order.
    static std::optional<Results> GetPermutation(const std::vector<T>& t, int n) {
        auto combinations = GetCombination(t, n);
        if (!combinations) return std::nullopt;
        Results out;
        for (auto& c : *combinations) {
            auto p = GetPermutation(c);
            out.insert(out.end(), p->begin(), p->end());
        }
        return out;
    }

private:
    static void Permute(std::vector<T>& a, int p, int end, Results& out) {
        if (p == end) {
            out.push_back(a);
            return;
        }
        for (int i = p; i <= end; ++i) {
            Swap(a[p], a[i]);
            Permute(a, p + 1, end, out);
            Swap(a[p], a[i]);
        }
    }
    // Chooses the position of element `n - 1` of the choice among [n - 1, below), last first.
    static void Combine(const std::vector<T>& t, int below, int n, std::vector<int>& chosen, Results& out) {
        for (int pos = below - 1; pos >= n - 1; --pos) {
            chosen[n - 1] = pos;
            if (n > 1) {
                Combine(t, pos, n - 1, chosen, out);
            } else {
                std::vector<T> pick;
                for (int i : chosen) pick.push_back(t[i]);
                out.push_back(std::move(pick));
            }
        }
    }
};

}  // namespace RKGame
