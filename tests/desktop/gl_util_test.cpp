/*
 * Tests the GL wrappers for shaders, textures and framebuffers against a real context, and reads
 * much of the result back through plain GL calls, so a wrapper is not checked by its own account
 * alone. The GlTest fixture supplies the context, and without one the tests are skipped. The
 * wrapper objects are locals of the test bodies, so they are released before the fixture's
 * TearDown drops the context.
 */
#include "desktop/gl_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/gl_test_context.h"

namespace kestrova::desktop {
namespace {

using GlUtilTest = test::GlTest;

constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
void main() { gl_Position = vec4(aPosition, 0.0, 1.0); }
)";
// uColor feeds the output, which keeps it in the linked program; GL may drop a uniform that
// nothing uses, and its location would then be -1.
constexpr const char* kFragment = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

TEST_F(GlUtilTest, ContextIsOpenGl33CoreProfile) {
  GLint major = 0, minor = 0, profile = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  EXPECT_GE(major * 10 + minor, 33) << _gl->Description();
  EXPECT_NE(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0) << _gl->Description();
  RecordProperty("gl_context", _gl->Description());
}

// A failed build names the stage that failed and carries the driver's log;
// the program built before stays usable.
TEST_F(GlUtilTest, ShaderBuildErrorsNameTheStageAndKeepTheOldProgram) {
  GlShader shader;
  std::string error;
  ASSERT_TRUE(shader.Build(kVertex, kFragment, error)) << error;
  EXPECT_TRUE(error.empty());
  const GLuint built = shader.Id();
  EXPECT_GE(shader.Uniform("uColor"), 0);
  // This is GL's own answer for an unknown name, and glUniform calls silently ignore location -1.
  EXPECT_EQ(shader.Uniform("uMissing"), -1);

  // Each row breaks one step. In the last one both stages compile alone, and only linking finds
  // that a vec2 output meets a vec3 input.
  struct Case {
    const char* name;
    const char* vertex;
    const char* fragment;
    const char* expected;
  };
  const Case cases[] = {
      {"vertex_syntax", "#version 330 core\nvoid main() { gl_Position = ; }\n", kFragment, "vertex shader"},
      {"fragment_syntax", kVertex, "#version 330 core\nout vec4 c;\nvoid main() { c = undefinedThing; }\n",
       "fragment shader"},
      {"link_type_mismatch",
       "#version 330 core\nout vec2 v;\nvoid main() { v = vec2(1.0); gl_Position = vec4(0.0); }\n",
       "#version 330 core\nin vec3 v;\nout vec4 c;\nvoid main() { c = vec4(v, 1.0); }\n", "link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(shader.Build(c.vertex, c.fragment, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    // The driver's own words follow the stage.
    EXPECT_GT(error.size(), std::string(c.expected).size() + 20) << error;
    // A failed build must neither replace nor delete the working program, so its id is the same
    // after each row.
    EXPECT_EQ(shader.Id(), built);
  }
}

// Pictures go up top row first and are stored bottom row first, as a
// framebuffer's colour is.
TEST_F(GlUtilTest, TextureStoresTheBottomRowFirst) {
  const std::vector<std::uint8_t> topDown = {
      255, 0, 0,   255, 0,   255, 0,   255,  // top row: red, green
      0,   0, 255, 255, 255, 255, 255, 255,  // bottom row: blue, white
  };
  GlTexture texture;
  EXPECT_FALSE(texture.Upload(0, 2, topDown.data()));
  EXPECT_FALSE(texture.Upload(2, 2, nullptr));
  EXPECT_FALSE(texture.IsValid());
  ASSERT_TRUE(texture.Upload(2, 2, topDown.data()));
  EXPECT_EQ(texture.Width(), 2);
  EXPECT_EQ(texture.Height(), 2);
  std::vector<std::uint8_t> stored(16);
  texture.Bind(0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, stored.data());
  // A row is 2 pixels of 4 bytes, so byte 8 starts the second row given: blue, white. It must come
  // first in the stored picture.
  const std::vector<std::uint8_t> bottomUp(topDown.begin() + 8, topDown.end());
  EXPECT_EQ(std::vector<std::uint8_t>(stored.begin(), stored.begin() + 8), bottomUp);
  EXPECT_EQ(std::vector<std::uint8_t>(stored.begin() + 8, stored.end()),
            std::vector<std::uint8_t>(topDown.begin(), topDown.begin() + 8));

  // The move hands the GL name over. If both objects kept it, the second destructor would delete
  // it again.
  GlTexture moved(std::move(texture));
  EXPECT_FALSE(texture.IsValid());  // NOLINT(bugprone-use-after-move): moved-from is empty by contract
  EXPECT_TRUE(moved.IsValid());
  EXPECT_EQ(moved.Width(), 2);
}

TEST_F(GlUtilTest, FramebufferTakesDrawsAndGivesThemBack) {
  GlFramebuffer framebuffer;
  std::string error;
  EXPECT_FALSE(framebuffer.Create(0, 4, error));
  EXPECT_NE(error.find("0x4"), std::string::npos) << error;
  EXPECT_FALSE(framebuffer.IsValid());

  ASSERT_TRUE(framebuffer.Create(8, 4, error)) << error;
  EXPECT_EQ(framebuffer.ColorTexture().Width(), 8);
  EXPECT_EQ(framebuffer.ColorTexture().Height(), 4);
  framebuffer.Bind();
  // Bind also has to set the viewport to the framebuffer's size; otherwise a draw would be scaled
  // to the viewport in force before.
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 8, 4}));
  GLint depthBits = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                        &depthBits);
  EXPECT_GE(depthBits, 16);
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  const std::vector<std::uint8_t> pixels = test::ReadPixels(8, 4);
  EXPECT_EQ(test::PixelAt(pixels, 8, 7, 3), glm::u8vec4(0, 255, 0, 255));
  GlFramebuffer::Unbind();
  // Starts at -1 so that a query that writes nothing cannot pass for framebuffer 0.
  GLint bound = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(bound, 0);

  // What was drawn is the colour texture's picture.
  std::vector<std::uint8_t> stored(8 * 4 * 4);
  framebuffer.ColorTexture().Bind(0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, stored.data());
  // One side is stored bottom row first and the other top row first. They match because the clear
  // gave each pixel the same colour; a picture with differing rows would need a flip before this
  // comparison.
  EXPECT_EQ(stored, pixels);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace kestrova::desktop
