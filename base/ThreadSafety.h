// Clang's thread-safety attributes: a lock is a capability, the fields it guards say
// so, and the operations that expect it held say that too, so the compiler reports a
// guarded field read or written without the lock. Empty for other compilers.
#pragma once

#if defined(__clang__)
#define ZV_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define ZV_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(name) ZV_THREAD_ATTRIBUTE(capability(name))
#define SCOPED_CAPABILITY ZV_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(lock) ZV_THREAD_ATTRIBUTE(guarded_by(lock))
#define REQUIRES(...) ZV_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) ZV_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) ZV_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define RETURN_CAPABILITY(lock) ZV_THREAD_ATTRIBUTE(lock_returned(lock))
