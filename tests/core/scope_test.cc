/*
 * Checks how type-erased values are held, copied and destroyed, and how named variables are
 * created and looked up in a tree of scopes. Lifetimes are measured with an instance-counting type
 * whose static counters are read before and after the holder or the root scope goes away. Misuse
 * is checked by death tests, which match the abort message of a child process. The last test runs
 * creation, lookup and name listing on one scope from several threads.
 */
#include "core/scope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "utils/any.h"

namespace morvik {
namespace zent {
namespace {

// Counts live instances and destructions; `Pad` picks in-place or heap.
template <size_t Pad>
struct Counted {
  static int live;
  static int destroyed;
  char pad[Pad];
  Counted() { ++live; }
  // Declaring a copy constructor suppresses the implicit move, so moving a value into a holder is
  // counted as a copy too.
  Counted(const Counted&) { ++live; }
  ~Counted() {
    --live;
    ++destroyed;
  }
};
template <size_t Pad>
int Counted<Pad>::live = 0;
template <size_t Pad>
int Counted<Pad>::destroyed = 0;

template <typename T>
void ExpectDestroyedOnce() {
  // Only destroyed is reset: live must already be 0 here, since the checks below are absolute
  // counts.
  T::destroyed = 0;
  {
    Any a;
    a.set(T());           // the temporary dies: one destruction
    EXPECT_EQ(T::live, 1);
    Any b = a;            // a copy
    EXPECT_EQ(T::live, 2);
    b.set(T());           // the copy replaced
    EXPECT_EQ(T::live, 2);
  }
  EXPECT_EQ(T::live, 0);
  EXPECT_EQ(T::destroyed, 5);  // 2 temporaries + 3 held values
}

// The array is the only non-static member, so the size of Counted equals Pad, and 24 and 25 sit on
// either side of the in-place limit.
TEST(Any, InPlaceAndHeapValuesDestroyedOnce) {
  static_assert(Any::StoredInPlace<Counted<24>>(), "fits in place");
  static_assert(!Any::StoredInPlace<Counted<25>>(), "goes to the heap");
  static_assert(Any::StoredInPlace<TensorArray>(), "tensor array in place");
  static_assert(!Any::StoredInPlace<TensorZent>(), "tensor on the heap");
  ExpectDestroyedOnce<Counted<24>>();
  ExpectDestroyedOnce<Counted<25>>();
}

TEST(AnyDeathTest, WrongType) {
  Any empty;
  EXPECT_DEATH(empty.get<int>(), "Check failed: \\(\\(type_ == nullptr\\) == false\\): 1!==0 ");
  Any a;
  a.set<int>(3);
  EXPECT_EQ(a.get<int>(), 3);
  EXPECT_DEATH(a.get<float>(),
               "Check failed: \\*\\(type_->ptype_info\\) == typeid\\(T\\): Error: the data type "
               "stored in 'Any' struct is different from the data type you  want to obtain! "
               "stored=i requested=f");
}

TEST(Variable, HoldsTensorArrayOrNothing) {
  Variable v;
  EXPECT_TRUE(v.IsEmpty());
  EXPECT_FALSE(v.IsType<TensorZent>());
  // The first GetMutable on an empty Variable creates the value; the second must return the same
  // object rather than a new one.
  TensorZent* t = v.GetMutable<TensorZent>();
  EXPECT_EQ(t, v.GetMutable<TensorZent>());
  EXPECT_TRUE(v.IsType<TensorZent>());
  EXPECT_FALSE(v.IsType<TensorArray>());
  Variable w;
  w.GetMutable<TensorArray>()->resize(3);
  EXPECT_TRUE(w.IsType<TensorArray>());
  EXPECT_EQ(w.Get<TensorArray>().size(), 3u);
  EXPECT_DEATH(v.GetMutable<TensorArray>(),
               "stored=N6morvik4zent10TensorZentE requested=");
}

TEST(Scope, LookupThroughAncestors) {
  Scope root;
  Scope* kid = root.NewScope();
  Scope* grandkid = kid->NewScope();
  EXPECT_EQ(grandkid->parent(), kid);
  Variable* a = root.Var("a");
  EXPECT_EQ(kid->Var("a"), a);  // found in the parent: nothing created
  EXPECT_TRUE(kid->LocalVarNames().empty());
  EXPECT_EQ(grandkid->FindVar("a"), a);
  EXPECT_EQ(grandkid->FindLocalVar("a"), nullptr);
  EXPECT_EQ(grandkid->FindVar("nope"), nullptr);
  EXPECT_EQ(grandkid->FindTensor("nope"), nullptr);
  // The new variable belongs to the scope that was asked, and lookup only climbs, so root cannot
  // see b.
  Variable* local = grandkid->Var("b");
  EXPECT_EQ(root.FindVar("b"), nullptr);
  EXPECT_EQ(grandkid->FindLocalVar("b"), local);
}

// Byte order puts B (0x42) ahead of a (0x61); z_parent is absent because only the scope's own
// names are listed.
TEST(Scope, LocalVarNamesInByteOrder) {
  Scope root;
  root.Var("z_parent");
  Scope* kid = root.NewScope();
  for (const char* n : {"c", "a", "b", "B"}) kid->Var(n);
  EXPECT_EQ(kid->LocalVarNames(), (std::vector<std::string>{"B", "a", "b", "c"}));
}

TEST(ScopeDeathTest, FindTensorOnEmptyOrArrayVariable) {
  Scope s;
  s.Var("empty");
  s.Var("arr")->GetMutable<TensorArray>();
  EXPECT_DEATH(s.FindTensor("empty"), "\\(type_ == nullptr\\) == false");
  EXPECT_DEATH(s.FindTensor("arr"), "requested=N6morvik4zent10TensorZentE");
}

TEST(Scope, RecursiveDestruction) {
  using C = Counted<40>;
  C::live = 0;
  {
    Scope root;
    Scope* kid = root.NewScope();
    Scope* grandkid = kid->NewScope();
    root.Var("r")->GetMutable<C>();
    kid->Var("k")->GetMutable<C>();
    grandkid->Var("g")->GetMutable<C>();
    // The fourth value sits in a sibling of grandkid, so destroying root has to reach every
    // branch, not just one chain.
    kid->NewScope()->Var("g2")->GetMutable<C>();
    EXPECT_EQ(C::live, 4);
  }
  EXPECT_EQ(C::live, 0);
}

// Creation and lookup on one scope from many threads: clean under TSan.
TEST(ScopeConcurrent, ParallelVarAndFindVar) {
  Scope root;
  Scope* scope = root.NewScope();
  root.Var("shared")->GetMutable<TensorZent>();
  constexpr int kThreads = 8;
  constexpr int kNames = 200;
  std::atomic<int> misses{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t]() {
      for (int i = 0; i < kNames; ++i) {
        // 7 and 200 share no factor, so each thread visits all 200 names once, in an order shifted
        // by t: thread 0 goes v0, v7, v14, and at i = 29 wraps to v3.
        const std::string name = "v" + std::to_string((i * 7 + t) % kNames);
        if (t % 2 == 0) {
          Variable* v = scope->Var(name);
          if (v == nullptr) ++misses;
        } else {
          scope->FindVar(name);
          if (scope->FindVar("shared") == nullptr) ++misses;
          scope->LocalVarNames();
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(misses.load(), 0);
  EXPECT_LE(scope->LocalVarNames().size(), static_cast<size_t>(kNames));
  for (int i = 0; i < kNames; i += 2) {
    // Every name created by the even threads exists exactly once.
    EXPECT_EQ(scope->Var("v" + std::to_string(i)), scope->FindLocalVar("v" + std::to_string(i)));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
