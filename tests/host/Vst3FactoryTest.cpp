/*
 * Opens the VST3 module's shared library directly, without JUCE's plug-in hosting, and checks what
 * its factory says about itself and its classes. The fixture walks through the module's life in
 * order: load the library, find the three exports, enter the module, fetch the factory, and undo
 * all of that in reverse. The tests then query the factory's base interface and its second
 * version.
 */
#include "HostedPlugin.h"

#include <cindral_product.h>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#include <pluginterfaces/base/ipluginbase.h>
#pragma GCC diagnostic pop

#include <string>

namespace cindral::hosttest
{
namespace
{
    using GetFactory = Steinberg::IPluginFactory* (*) ();
    using ModuleEntry = bool (*) (void*);
    using ModuleExit = bool (*)();

    // What a host reads from the module before it creates anything: the three
    // exports of a Linux VST3 module and the factory's descriptions.
    class Vst3Module : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            const auto binaries = juce::File (vst3BundlePath())
                                      .getChildFile ("Contents")
                                      .findChildFiles (juce::File::findFiles, true, "*.so");
            // The search under Contents is recursive, because the binary sits in a subfolder.
            // Exactly one match is required, so there is no doubt which binary is tested.
            ASSERT_EQ (binaries.size(), 1) << "expected one binary in " << vst3BundlePath();
            ASSERT_TRUE (library.open (binaries.getFirst().getFullPathName()));

            getFactory = reinterpret_cast<GetFactory> (library.getFunction ("GetPluginFactory"));
            entry = reinterpret_cast<ModuleEntry> (library.getFunction ("ModuleEntry"));
            exit = reinterpret_cast<ModuleExit> (library.getFunction ("ModuleExit"));
            ASSERT_NE (getFactory, nullptr);
            ASSERT_NE (entry, nullptr);
            ASSERT_NE (exit, nullptr);

            // The module has to be entered before its factory is requested, and it receives the
            // handle of the library it was loaded from.
            ASSERT_TRUE (entry (library.getNativeHandle()));
            // Recorded at once, so that TearDown still leaves the module if the factory check
            // below fails.
            entered = true;
            factory = getFactory();
            ASSERT_NE (factory, nullptr);
        }

        void TearDown() override
        {
            // The factory's code lives in the library, so the reference is given up first, then
            // the module is left, and the library is unloaded last. The guards matter because
            // TearDown also runs after a SetUp that stopped halfway.
            if (factory != nullptr)
                factory->release();

            if (entered)
            {
                EXPECT_TRUE (exit());
            }

            library.close();
        }

        juce::DynamicLibrary library;
        GetFactory getFactory = nullptr;
        ModuleEntry entry = nullptr;
        ModuleExit exit = nullptr;
        bool entered = false;
        Steinberg::IPluginFactory* factory = nullptr;
    };

    TEST_F (Vst3Module, DescribesTheFactory)
    {
        Steinberg::PFactoryInfo info{};
        ASSERT_EQ (factory->getFactoryInfo (&info), Steinberg::kResultOk);
        EXPECT_EQ (std::string (info.vendor), "Tarnlight");
        EXPECT_EQ (std::string (info.url), "");
        EXPECT_EQ (std::string (info.email), "");
        // An exact comparison: a further flag set beside kUnicode would fail.
        EXPECT_EQ (info.flags, Steinberg::PFactoryInfo::kUnicode);
    }

    TEST_F (Vst3Module, OffersTheProcessorAndTheController)
    {
        Steinberg::IPluginFactory2* factory2 = nullptr;
        // A successful query hands out a reference of its own, separate from the fixture's, which
        // is released at the end of the test.
        ASSERT_EQ (factory->queryInterface (Steinberg::IPluginFactory2::iid, reinterpret_cast<void**> (&factory2)),
                   Steinberg::kResultOk);
        ASSERT_NE (factory2, nullptr);
        ASSERT_EQ (factory->countClasses(), 2);

        // The order matters: class 0 has to be the processor and class 1 the controller. The count
        // asserted above keeps the loop within this array.
        const char* const categories[] = { "Audio Module Class", "Component Controller Class" };

        for (Steinberg::int32 i = 0; i < 2; ++i)
        {
            Steinberg::PClassInfo2 info{};
            ASSERT_EQ (factory2->getClassInfo2 (i, &info), Steinberg::kResultOk);
            SCOPED_TRACE (categories[i]);
            EXPECT_EQ (std::string (info.category), categories[i]);
            EXPECT_EQ (std::string (info.name), "Tarnlight Cindral");
            EXPECT_EQ (std::string (info.subCategories), "Fx");
            EXPECT_EQ (std::string (info.vendor), "Tarnlight");
            EXPECT_EQ (std::string (info.version), cindral::product::version);
            EXPECT_EQ (std::string (info.sdkVersion), "VST 3.8.0");
            EXPECT_EQ (info.classFlags, 0u);
            EXPECT_EQ (info.cardinality, Steinberg::PClassInfo::kManyInstances);
        }

        factory2->release();
    }
} // namespace
} // namespace cindral::hosttest
