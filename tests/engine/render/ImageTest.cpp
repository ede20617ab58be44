/*
 * Checks how an image stores its pixels and how it is written out as PNG. The PNG tests read the
 * result back through stb_image, an independent decoder, so a mistake in the encoder cannot be
 * hidden by a matching one on the reading side. Gradient supplies their pictures, while the pixel
 * test sets its own values.
 */
#include "engine/render/Image.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>

#include "engine/render/Png.h"

namespace eng {
namespace {

// Every pixel different, so a flipped, mirrored or shifted copy shows.
Image Gradient(int w, int h) {
    // Colours stay within 0 to 1, so nothing is clamped, and alpha alternates so that losing it
    // shows too.
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetPixel(x, y, float4(x / float(w), y / float(h), float((x * 7 + y * 3) % 11) / 10.0f,
                                        (x + y) % 2 ? 1.0f : 0.5f));
    return image;
}

TEST(ImageTest, PixelsRoundToBytesAndClamp) {
    Image image(3, 2);
    // 0.5 * 255 = 127.5 rounds up to 128; -2 and 7 clamp to 0 and 1.
    image.SetPixel(2, 1, float4(0.5f, -2.0f, 7.0f, 1.0f / 255.0f));  // top-right corner
    const float4 p = image.GetPixel(2, 1);
    EXPECT_FLOAT_EQ(p.r, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(p.g, 0.0f);
    EXPECT_FLOAT_EQ(p.b, 1.0f);
    EXPECT_FLOAT_EQ(p.a, 1.0f / 255.0f);
    // Reads outside take the nearest edge; writes outside change nothing.
    EXPECT_EQ(image.GetPixel(5, 9), p);
    EXPECT_EQ(image.GetPixel(-1, -1), image.GetPixel(0, 0));
    const std::vector<uint8_t> before(image.Bytes().begin(), image.Bytes().end());
    // In a 3-wide image, an unchecked (3, 0) would land on index 3, which is pixel (0, 1).
    image.SetPixel(3, 0, float4(1.0f));
    image.SetPixel(0, -1, float4(1.0f));
    EXPECT_EQ(std::vector<uint8_t>(image.Bytes().begin(), image.Bytes().end()), before);
    // An empty image has no edge to take, so the read gives zero.
    EXPECT_EQ(Image().GetPixel(0, 0), float4(0.0f));
}

TEST(ImageTest, PngRoundTripIsTopDown) {
    const Image image = Gradient(7, 5);  // odd sizes: no row padding to hide behind
    const std::vector<uint8_t> png = EncodePng(image);
    ASSERT_FALSE(png.empty());
    int w = 0, h = 0, channels = 0;
    // The final 4 forces RGBA output, which the w * 4 row stride below relies on.
    stbi_uc* decoded = stbi_load_from_memory(png.data(), int(png.size()), &w, &h, &channels, 4);
    ASSERT_NE(decoded, nullptr) << stbi_failure_reason();
    ASSERT_EQ(w, 7);
    ASSERT_EQ(h, 5);
    // The PNG's first row is the image's top row (y = height - 1).
    const auto bytes = image.Bytes();
    // With h = 5, PNG row 0 is compared with y = 4, starting at byte 112.
    for (int row = 0; row < h; ++row)
        for (int i = 0; i < w * 4; ++i)
            ASSERT_EQ(decoded[row * w * 4 + i], bytes[size_t((h - 1 - row) * w * 4 + i)])
                << "png row " << row << " byte " << i;
    stbi_image_free(decoded);
    EXPECT_TRUE(EncodePng(Image()).empty());
}

TEST(ImageTest, WritePngReplacesTheFileOrNamesThePath) {
    const auto folder = std::filesystem::temp_directory_path() / "render_png_test";
    std::filesystem::create_directories(folder);
    const auto path = folder / "Screenshot.png";
    std::string error;
    ASSERT_TRUE(WritePng(path, Gradient(4, 4), error)) << error;
    // A different size, so the header read below tells the new file from the old.
    ASSERT_TRUE(WritePng(path, Gradient(2, 3), error)) << error;
    int w = 0, h = 0, channels = 0;
    ASSERT_TRUE(stbi_info(path.string().c_str(), &w, &h, &channels));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 3);
    std::filesystem::remove_all(folder);

    // The parent folder was just removed, and WritePng is expected to fail rather than create it.
    const auto missing = folder / "no such folder" / "a.png";
    EXPECT_FALSE(WritePng(missing, Gradient(2, 2), error));
    EXPECT_NE(error.find(missing.string()), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace eng
