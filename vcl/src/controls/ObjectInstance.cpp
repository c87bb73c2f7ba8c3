// Window procedures bound to a method: a few bytes of machine code per instance that load the
// instance's context and jump to one common entry.
#include "vcl/ControlConsts.h"
#include "vcl/Forms.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#if !defined(__x86_64__)
#error "object instances are written for x86-64"
#endif

extern "C" LRESULT ObjectInstanceCall(TWndMethod* Method, HWND Wnd, UINT Msg, WPARAM WParam,
                                      LPARAM LParam);

// Entered from a thunk with the window procedure's arguments in rcx, rdx, r8, r9 and the
// instance's method in r10; calls ObjectInstanceCall(method, wnd, msg, wparam, lparam).
// No exception passes through it: ObjectInstanceCall catches them all.
asm(R"(
    .text
    .p2align 4
    .globl ObjectInstanceStub
    .def ObjectInstanceStub; .scl 2; .type 32; .endef
ObjectInstanceStub:
    subq $56, %rsp
    movq %r9, 32(%rsp)
    movq %r8, %r9
    movl %edx, %r8d
    movq %rcx, %rdx
    movq %r10, %rcx
    call ObjectInstanceCall
    addq $56, %rsp
    ret
)");

extern "C" void ObjectInstanceStub();

extern "C" LRESULT ObjectInstanceCall(TWndMethod* Method, HWND, UINT Msg, WPARAM WParam,
                                      LPARAM LParam) {
    TMessage Message{Msg, WParam, LParam, 0};
    GuardedCall(nullptr, [Method, &Message] {
        // A copy: the method may free its own instance while it runs.
        TWndMethod Call = *Method;
        Call(Message);
    });
    return Message.Result;
}

namespace {

// mov r10, imm64; mov r11, imm64; jmp r11
struct alignas(32) TThunk {
    unsigned char Code[23];
    TWndMethod* Method;
};

constexpr std::size_t PageSize = 4096;
constexpr std::size_t ThunksPerPage = PageSize / sizeof(TThunk);

std::mutex ThunkLock;
// Never freed: components freed at unloading give their instances back.
std::vector<TThunk*>& FreeThunks() {
    static auto* List = new std::vector<TThunk*>;
    return *List;
}

TThunk* AllocateThunk() {
    std::vector<TThunk*>& Free = FreeThunks();
    if (Free.empty()) {
        void* Page =
            VirtualAlloc(nullptr, PageSize, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
        if (!Page) throw EOutOfResources(SObjectInstanceError);
        auto* Thunks = static_cast<TThunk*>(Page);
        for (std::size_t I = ThunksPerPage; I > 0; --I)
            Free.push_back(&Thunks[I - 1]);
    }
    TThunk* T = Free.back();
    Free.pop_back();
    return T;
}

} // namespace

WNDPROC MakeObjectInstance(TWndMethod Method) {
    // Owned by the thunk once it has one; FreeObjectInstance deletes it.
    auto Bound = std::make_unique<TWndMethod>(std::move(Method));
    std::lock_guard Guard(ThunkLock);
    TThunk* T = AllocateThunk();
    auto Stub = reinterpret_cast<std::uint64_t>(&ObjectInstanceStub);
    auto Context = reinterpret_cast<std::uint64_t>(Bound.get());
    unsigned char* C = T->Code;
    C[0] = 0x49, C[1] = 0xBA; // mov r10, Context
    std::memcpy(C + 2, &Context, 8);
    C[10] = 0x49, C[11] = 0xBB; // mov r11, Stub
    std::memcpy(C + 12, &Stub, 8);
    C[20] = 0x41, C[21] = 0xFF, C[22] = 0xE3; // jmp r11
    T->Method = Bound.release();
    FlushInstructionCache(GetCurrentProcess(), T, sizeof(TThunk));
    return reinterpret_cast<WNDPROC>(static_cast<void*>(T->Code));
}

void FreeObjectInstance(WNDPROC ObjectInstance) {
    if (!ObjectInstance) return;
    auto* T = reinterpret_cast<TThunk*>(reinterpret_cast<void*>(ObjectInstance));
    std::lock_guard Guard(ThunkLock);
    delete T->Method;
    T->Method = nullptr;
    FreeThunks().push_back(T);
}
