#include "KitGallery.h"

namespace
{
// Renders the gallery (at 1x and at 2x) into the build folder for people to look at,
// and checks that what was written reads back pixel for pixel.
TEST (KitGallery, SavesAPictureOfEveryControl)
{
    kittest::TestProcessor processor;
    kittest::KitGallery gallery (processor);

    for (const auto& [scale, name] :
         { std::pair{ 1.0f, "ui_kit_gallery.png" }, std::pair{ 2.0f, "ui_kit_gallery@2x.png" } })
    {
        const auto image = gallery.createComponentSnapshot (gallery.getLocalBounds(), true, scale);
        const juce::File file (juce::String (CINDRAL_BINARY_DIR) + "/" + name);
        file.deleteFile();
        {
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        }
        const auto reread = juce::ImageFileFormat::loadFrom (file);
        ASSERT_EQ (reread.getWidth(), juce::roundToInt (1024 * scale));
        ASSERT_EQ (reread.getHeight(), juce::roundToInt (600 * scale));
        EXPECT_TRUE (kittest::imagesIdentical (image.convertedToFormat (juce::Image::ARGB), reread)) << name;
    }
}
} // namespace
