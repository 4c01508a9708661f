#pragma once
// Message maps: a table per command target of (notification code, first and
// last command ID, handler), chained to the table of the base class. A class
// builds its table once, in a function-local static:
//
//   const CMessageMap* CMyFrame::GetMessageMap() const
//   {
//       static const CMessageMap map = CMessageMap(CFrameWindow::GetMessageMap())
//           .Command(ID_ZOL_REFRESH, &CMyFrame::OnRefresh)
//           .Update(ID_ZOL_REFRESH, &CMyFrame::OnUpdateRefresh);
//       return &map;
//   }

#include "GadraDefs.h"
#include "KException.h"

#include <functional>

namespace Gadra {

class CCmdTarget;
class CCmdUI;

struct TMessageMapEntry {
    int code = CN_COMMAND;
    int firstId = 0;
    int lastId = 0;
    std::function<void(CCmdTarget&, int id)> command;
    std::function<void(CCmdTarget&, CCmdUI&)> update;
};

class CMessageMap {
public:
    explicit CMessageMap(const CMessageMap* base = nullptr) : base(base) {}

    template <class T> CMessageMap& Command(int id, void (T::*handler)())
    {
        return Add(CN_COMMAND, id, id, Call(handler));
    }
    template <class T> CMessageMap& CommandRange(int firstId, int lastId, void (T::*handler)(int id))
    {
        return Add(CN_COMMAND, firstId, lastId, CallWithId(handler));
    }
    // A notification from the child control id (CBN_SELCHANGE, LBN_DBLCLK, ...).
    template <class T> CMessageMap& Notify(int code, int id, void (T::*handler)())
    {
        return Add(code, id, id, Call(handler));
    }
    // A notification of the control itself, reflected to its own map.
    template <class T> CMessageMap& NotifyReflect(int code, void (T::*handler)())
    {
        return Add(code, INT32_MIN, INT32_MAX, Call(handler));
    }
    template <class T> CMessageMap& Update(int id, void (T::*handler)(CCmdUI&)) { return UpdateRange(id, id, handler); }
    template <class T> CMessageMap& UpdateRange(int firstId, int lastId, void (T::*handler)(CCmdUI&))
    {
        TMessageMapEntry entry;
        entry.code = CN_UPDATE_COMMAND_UI;
        entry.firstId = firstId;
        entry.lastId = lastId;
        entry.update = [handler](CCmdTarget& target, CCmdUI& ui) { (Cast<T>(target).*handler)(ui); };
        entries.append(std::move(entry));
        return *this;
    }

    // The first entry of this map or its bases for the code and ID.
    const TMessageMapEntry* Find(int code, int id) const;
    const CMessageMap* GetBase() const { return base; }

private:
    template <class T> static T& Cast(CCmdTarget& target)
    {
        T* typed = dynamic_cast<T*>(&target);
        if (!typed)
            KORVO_INTERNAL_ERROR("CMessageMap", "handler of another class");
        return *typed;
    }
    template <class T> static std::function<void(CCmdTarget&, int)> Call(void (T::*handler)())
    {
        return [handler](CCmdTarget& target, int) { (Cast<T>(target).*handler)(); };
    }
    template <class T> static std::function<void(CCmdTarget&, int)> CallWithId(void (T::*handler)(int))
    {
        return [handler](CCmdTarget& target, int id) { (Cast<T>(target).*handler)(id); };
    }
    CMessageMap& Add(int code, int firstId, int lastId, std::function<void(CCmdTarget&, int)> command)
    {
        TMessageMapEntry entry;
        entry.code = code;
        entry.firstId = firstId;
        entry.lastId = lastId;
        entry.command = std::move(command);
        entries.append(std::move(entry));
        return *this;
    }

    const CMessageMap* base;
    KObj::CArray<TMessageMapEntry> entries;
};

} // namespace Gadra
