// Functions the page's module takes from the page rather than from Emscripten's defaults.
mergeInto(LibraryManager.library, {
  // The canvas is drawn at the device's pixel ratio, capped where the fill rate would suffer: a phone
  // at 3 pixels per CSS pixel would draw 2.25 times the pixels of 2 for little visible gain. The page
  // may set window.mergelanes.pixelRatioCap.
  // SDL's audio reaches these two from its inline JavaScript, where the linker cannot see them; SDL's
  // video always asks for the pixel ratio, so they come with it.
  emscripten_get_device_pixel_ratio__deps: ["$autoResumeAudioContext", "$dynCall"],
  emscripten_get_device_pixel_ratio: function() {
    var page = (typeof window !== "undefined") && window["mergelanes"];
    var cap = (page && page["pixelRatioCap"]) || 2;
    var ratio = (typeof devicePixelRatio === "number" && devicePixelRatio) || 1;
    return Math.min(ratio, cap);
  },
});
