// Preloaded into Wine's 32-bit loader where qemu-i386 runs it. qemu 7.2 hands a
// signal handler the trap number -1, and Wine's i386 fault handler then takes
// an ordinary page fault (a stack guard page, an expected access violation)
// for an illegal instruction: some programs hang or crash on it. This puts the
// number back, from the signal and its si_code, before Wine's handler runs.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stddef.h>
#include <ucontext.h>

typedef void (*Handler)(int, siginfo_t*, void*);
typedef int (*Sigaction)(int, const struct sigaction*, struct sigaction*);

static Handler wine_handler[65];

static void FixTrapNumber(int number, siginfo_t* info, void* context) {
#if defined(__i386__)
  ucontext_t* user = context;
  if (user->uc_mcontext.gregs[REG_TRAPNO] == -1) {
    int trap = -1;
    if (number == SIGSEGV || number == SIGBUS)
      trap = info->si_code == SI_KERNEL ? 13 : 14;  // general protection, page fault
    else if (number == SIGILL)
      trap = 6;
    else if (number == SIGFPE)
      trap = 0;
    else if (number == SIGTRAP)
      trap = info->si_code == TRAP_BRKPT || info->si_code == SI_KERNEL ? 3 : 1;
    user->uc_mcontext.gregs[REG_TRAPNO] = trap;
  }
#endif
  wine_handler[number](number, info, context);
}

int sigaction(int number, const struct sigaction* action, struct sigaction* old) {
  static Sigaction real;
  if (real == NULL) real = (Sigaction)dlsym(RTLD_NEXT, "sigaction");
  if (number <= 0 || number >= 65) return real(number, action, old);
  const Handler before = wine_handler[number];
  const int fault = number == SIGSEGV || number == SIGBUS || number == SIGILL || number == SIGFPE ||
                    number == SIGTRAP;
  int result;
  if (fault && action != NULL && (action->sa_flags & SA_SIGINFO) &&
      action->sa_sigaction != FixTrapNumber) {
    struct sigaction fixing = *action;
    fixing.sa_sigaction = FixTrapNumber;
    wine_handler[number] = action->sa_sigaction;
    result = real(number, &fixing, old);
    if (result != 0) wine_handler[number] = before;
  } else {
    result = real(number, action, old);
  }
  // Whoever asks sees the handler it installed, never this one.
  if (result == 0 && old != NULL && (old->sa_flags & SA_SIGINFO) &&
      old->sa_sigaction == FixTrapNumber)
    old->sa_sigaction = before;
  return result;
}
