// The names a termination signal's handler removes: a list that only grows,
// of nodes that are reused but never freed, so that the handler may walk it
// whatever the other threads are doing. A node's next pointer is set before
// the node is published and never changes. Private to the file layer; both
// systems' handlers walk it (POSIX in the signal handler, Windows on the
// thread the C library runs the Ctrl+C handler on).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string_view>

namespace fileio {

template <typename Char, std::size_t Capacity>
class SignalSafeNames {
public:
    struct Node {
        std::atomic<int> state{0};  // 0 free, 1 being filled, 2 holds a name
        Node* next = nullptr;
        Char path[Capacity];

        bool holdsName() const { return state.load() == 2; }
    };
    static_assert(std::atomic<int>::is_always_lock_free && std::atomic<Node*>::is_always_lock_free);

    // A node holding name, or null for a name too long for the system to
    // create (or an empty one).
    Node* Hold(std::basic_string_view<Char> name)
    {
        if (name.empty() || name.size() >= Capacity)
            return nullptr;
        Node* node = nullptr;
        for (Node* candidate = head_.load(); candidate && !node; candidate = candidate->next) {
            int expected = 0;
            if (candidate->state.compare_exchange_strong(expected, 1))
                node = candidate;
        }
        if (!node) {
            // Never freed: a handler may be walking the list at any time.
            node = new Node;
            node->state.store(1);
            node->next = head_.load();
            while (!head_.compare_exchange_weak(node->next, node)) {
            }
        }
        std::copy(name.begin(), name.end(), node->path);
        node->path[name.size()] = Char{};
        node->state.store(2);
        return node;
    }

    static void Release(Node* node)
    {
        if (node)
            node->state.store(0);
    }

    // The list as it is now, for a handler's walks (node->next to go on).
    Node* First() const { return head_.load(); }

private:
    std::atomic<Node*> head_{nullptr};
};

}  // namespace fileio
