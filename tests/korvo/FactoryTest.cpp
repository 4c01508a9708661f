/*
 * Exercises creating objects by registered class name, duplicating them with their type kept, and
 * loading a module that registers a class of its own. The fixture registers three names before a
 * test and removes them afterwards, because the registry is shared by the whole process. Failures
 * are expected as internal errors, and where the detail is checked it must name the class. The
 * module tests use no fixture and need KorvoTestModule in the folder of the executable.
 */
#include "KFactory.h"
#include "KFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <gtest/gtest.h>

using namespace KObj;

namespace {

// CObject is a virtual base, so a CObject pointer can be turned into an IShape pointer only by a
// dynamic cast; static_cast does not compile.
class IShape : public virtual CObject {
public:
    virtual int Corners() const = 0;
};

class CSquare : public IShape {
public:
    int Corners() const override { return 4; }
    CPtr<CObject> Duplicate() const override { return std::make_shared<CSquare>(*this); }
};

// Neither a shape nor a class that overrides Duplicate, so it serves for the failing cast as well
// as for the object that cannot be duplicated.
class CBlob : public virtual CObject {};

// A Duplicate that answers with an object of another class.
class CImpostor : public IShape {
public:
    int Corners() const override { return 0; }
    CPtr<CObject> Duplicate() const override { return std::make_shared<CBlob>(); }
};

class Factory : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectClass(QStringLiteral("Test.Square"), [] { return std::make_shared<CSquare>(); });
        RegisterObjectClass(QStringLiteral("Test.Blob"), [] { return std::make_shared<CBlob>(); });
        // A creator that returns null can be registered; the error comes only when an object is
        // asked for.
        RegisterObjectClass(QStringLiteral("Test.Null"), [] { return CPtr<CObject>(); });
    }
    void TearDown() override
    {
        // Removing a name that is already gone has to be harmless, since one test unregisters
        // Test.Square itself.
        for (const char* name : {"Test.Square", "Test.Blob", "Test.Null"})
            UnregisterObjectClass(QString::fromLatin1(name));
    }
};

// Returns the detail of the internal error that f raises. Without one it returns a marker that
// contains no class name, so the callers' contains checks fail; exceptions of other classes pass
// through.
template <class F> CUnicodeString InternalErrorOf(F&& f)
{
    try {
        f();
    } catch (const CInternalError& e) {
        return e.GetDetail();
    }
    return QStringLiteral("<no internal error>");
}

} // namespace

TEST_F(Factory, CreatesRegisteredClassesByName)
{
    EXPECT_TRUE(IsObjectClassRegistered(QStringLiteral("Test.Square")));
    const CPtr<IShape> shape = CreateObjectAs<IShape>(QStringLiteral("Test.Square"));
    EXPECT_EQ(shape->Corners(), 4);
    // Two calls must give two distinct objects: the creator runs per call and its result is not
    // reused.
    EXPECT_NE(DoCreateObject(QStringLiteral("Test.Square")), DoCreateObject(QStringLiteral("Test.Square")));

    // Registering again replaces the creator.
    RegisterObjectClass(QStringLiteral("Test.Square"), [] { return std::make_shared<CImpostor>(); });
    EXPECT_EQ(CreateObjectAs<IShape>(QStringLiteral("Test.Square"))->Corners(), 0);
}

TEST_F(Factory, FailuresAreInternalErrorsNamingTheClass)
{
    EXPECT_TRUE(InternalErrorOf([] { DoCreateObject(QStringLiteral("Test.Unknown")); }).contains(u"Test.Unknown"));
    EXPECT_TRUE(InternalErrorOf([] { DoCreateObject(QStringLiteral("Test.Null")); }).contains(u"Test.Null"));
    EXPECT_TRUE(InternalErrorOf([] { CreateObjectAs<IShape>(QStringLiteral("Test.Blob")); }).contains(u"Test.Blob"));
    UnregisterObjectClass(QStringLiteral("Test.Square"));
    EXPECT_FALSE(IsObjectClassRegistered(QStringLiteral("Test.Square")));
    EXPECT_THROW(DoCreateObject(QStringLiteral("Test.Square")), CInternalError);
}

TEST_F(Factory, DuplicateMakesAnIndependentTypedCopy)
{
    const CPtr<CSquare> square = std::make_shared<CSquare>();
    const CPtr<CSquare> copy = DuplicateAs(square);
    EXPECT_NE(copy, square);
    EXPECT_EQ(copy->Corners(), 4);

    EXPECT_THROW(DuplicateObject(nullptr), CInternalError);
    EXPECT_THROW(DuplicateObject(std::make_shared<CBlob>()), CInternalError); // not duplicable
    const CPtr<IShape> impostor = std::make_shared<CImpostor>();
    // The impostor answers with a CBlob, which is no IShape; the typed call has to throw here, not
    // hand back a null pointer.
    EXPECT_THROW(DuplicateAs(impostor), CInternalError);
}

TEST(Module, LoadsFromTheExecutableFolderAndRunsItsEntryOnce)
{
    EXPECT_TRUE(GetEXEDir().endsWith(QDir::separator()));
    EXPECT_EQ(QFileInfo(GetEXEDir()).canonicalFilePath(),
              QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath());
    EXPECT_EQ(GetEXEFileName(), QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));

    // The module is asked for by its Windows name, while the file resolved further down is
    // libKorvoTestModule.so, so LoadModule has to map the one to the other.
    ASSERT_TRUE(LoadModule(QStringLiteral("KorvoTestModule.dll")));
    EXPECT_TRUE(IsObjectClassRegistered(QStringLiteral("KorvoTest.ModuleObject")));
    EXPECT_TRUE(DoCreateObject(QStringLiteral("KorvoTest.ModuleObject")));
    EXPECT_TRUE(LoadModule(QStringLiteral("KorvoTestModule.dll")));

    auto count = reinterpret_cast<int (*)()>(
        QLibrary::resolve(GetEXEDir() + QStringLiteral("libKorvoTestModule.so"), "KorvoTestModuleInitCount"));
    ASSERT_NE(count, nullptr);
    // LoadModule has succeeded twice by now, yet the entry function has run once.
    EXPECT_EQ(count(), 1);
}

TEST(Module, MissingModuleGivesFalse)
{
    for (const char* name : {"NoSuchModule.dll", "NoSuchModule", ""}) {
        EXPECT_FALSE(LoadModule(QString::fromLatin1(name))) << name;
        EXPECT_FALSE(GetModuleLoadError().isEmpty()) << name;
    }
}
