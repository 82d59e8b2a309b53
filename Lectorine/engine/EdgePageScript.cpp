// The page script of the speech browser: window.lec speaks a request's chunks
// with the page's speech synthesis and reports start, word, end and error
// through the binding lecEvent.

#include "Lectorine/engine/EdgeBrowser.h"

QString EdgeBrowser::pageScript()
{
    return QStringLiteral(R"JS(window.lec = (() => {
  let current = null;
  const natural = (v) => String(v.name).includes(' Online (Natural)');
  const fold = (s) => String(s ?? '').normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
  const voices = () => new Promise((resolve) => {
    const now = speechSynthesis.getVoices();
    if (now.length > 0) { resolve(now); return; }
    let done = false;
    const finish = () => { if (!done) { done = true; resolve(speechSynthesis.getVoices()); } };
    speechSynthesis.addEventListener('voiceschanged', finish, { once: true });
    setTimeout(finish, 4000);
  });
  const report = (fields) => lecEvent(JSON.stringify(Object.assign({ type: 'event' }, fields)));
  const speak = async (request) => {
    const id = request.id;
    current = id;
    speechSynthesis.cancel();
    const list = (await voices()).filter(natural);
    if (current !== id) return;
    const person = fold(request.person);
    const lang = request.lang;
    const two = String(lang ?? '').slice(0, 2);
    const voice = list.find((v) => v.lang === lang && fold(v.name).startsWith('microsoft ' + person + ' online'))
      || list.find((v) => v.lang === lang)
      || list.find((v) => String(v.lang).startsWith(two));
    const chunks = Array.isArray(request.chunks) ? request.chunks.map((c) => String(c)).filter((c) => c.length > 0) : [];
    if (!voice || chunks.length === 0) {
      report({ id, event: 'error', message: 'Edge has no Microsoft voice for ' + (lang ? String(lang) : 'this language') + '.' });
      return;
    }
    let rate = Number(request.rate);
    if (!rate) rate = 1;
    rate = Math.min(10, Math.max(0.1, rate));
    let volume = request.volume === undefined ? 1 : Number(request.volume);
    if (Number.isNaN(volume)) volume = 1;
    volume = Math.min(1, Math.max(0, volume));
    chunks.forEach((text, index) => {
      const u = new SpeechSynthesisUtterance(text);
      u.voice = voice;
      u.lang = voice.lang;
      u.rate = rate;
      u.volume = volume;
      const last = index === chunks.length - 1;
      const send = (fields) => { if (current === id) report(Object.assign({ id, chunk: index, last }, fields)); };
      if (index === 0) u.onstart = () => send({ event: 'start', charIndex: 0 });
      u.onboundary = (e) => { if (e.name === 'word') send({ event: 'word', charIndex: e.charIndex, length: e.charLength || 0 }); };
      u.onend = () => send({ event: 'end', charIndex: text.length });
      u.onerror = (e) => {
        if (e.error !== 'interrupted' && e.error !== 'canceled')
          send({ event: 'error', message: 'Edge could not read this (' + e.error + ').' });
      };
      speechSynthesis.speak(u);
    });
  };
  return {
    speak,
    pause: () => speechSynthesis.pause(),
    resume: () => speechSynthesis.resume(),
    stop: () => { current = null; speechSynthesis.cancel(); },
  };
})();)JS");
}
