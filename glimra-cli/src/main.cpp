#include <cstdio>

int main() {
  std::fputs("glimra 0.4.0\n", stdout);
  return 0;
}
