// The yardstick for the page's start: the least an Emscripten page built like the game's does
// before it shows something. It reads one file of the preloaded package (the scene), puts one
// line of text on the page and marks the next paint, as the game marks its menu's first frame.
#include <emscripten/emscripten.h>

#include <fstream>
#include <iterator>
#include <string>

int main() {
  std::ifstream in("assets/Scenes/main.json", std::ios::binary);
  std::string scene((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EM_ASM(
      {
        var p = document.createElement('p');
        p.textContent = '城市还在，我们也还在 (' + $0 + ' bytes of scene)';
        document.getElementById('stage').appendChild(p);
        requestAnimationFrame(function() {
          if (!window.__holdoutFirstFrame) window.__holdoutFirstFrame = performance.now();
        });
      },
      static_cast<int>(scene.size()));
  return 0;
}
