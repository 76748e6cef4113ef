#pragma once
// The story managers bind each other when they are made (a chapter manager
// binds its story manager, which binds that chapter manager back), so the
// instance is stored before its InitMgr runs: a call to Inst from inside
// InitMgr finds it instead of making a second one.
#include "engine/Singleton.h"

template <class T>
T& LazyInst() {
    const bool made = !engine::Singleton<T>::HasInst();
    T& inst = engine::Singleton<T>::Inst();
    if (made) inst.InitMgr();
    return inst;
}
