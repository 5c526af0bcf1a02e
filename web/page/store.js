// The user's work kept in the browser (IndexedDB), so that a reload, a
// new visit or a visit offline finds it as it was left: the option file's
// name and text, and the images with their names, in their order. Nothing
// leaves the browser.
(function (root) {
  'use strict';

  const kDatabase = 'tintbrook-studio';
  const kVersion = 1;
  const kStore = 'work';

  let opening = null;

  // The database, or null where the browser keeps none (a private window
  // of some browsers, a file: page): the page then works as before, keeping
  // nothing.
  function open() {
    opening = opening || new Promise((resolve) => {
      let request;
      try {
        request = indexedDB.open(kDatabase, kVersion);
      } catch (error) {
        resolve(null);
        return;
      }
      request.onupgradeneeded = () => request.result.createObjectStore(kStore);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => resolve(null);
      request.onblocked = () => resolve(null);
    });
    return opening;
  }

  function whenDone(transaction, value) {
    return new Promise((resolve, reject) => {
      transaction.oncomplete = () => resolve(value());
      transaction.onerror = transaction.onabort = () => reject(transaction.error);
    });
  }

  /// What was kept: {option: {name, text, edited, history}, images:
  /// [{name, bytes}]}, each part undefined where nothing of it was kept;
  /// null without a database.
  async function load() {
    const db = await open();
    if (!db) {
      return null;
    }
    const transaction = db.transaction(kStore, 'readonly');
    const store = transaction.objectStore(kStore);
    const option = store.get('option');
    const images = store.get('images');
    return whenDone(transaction, () => ({ option: option.result, images: images.result }));
  }

  // Writes are put one after the other, so that the last one kept is the
  // last one asked for. Each resolves to whether it was kept (false without
  // a database, or when the browser refused it, its storage full).
  let writing = Promise.resolve(true);

  function put(key, value) {
    writing = writing.then(async () => {
      const db = await open();
      if (!db) {
        return false;
      }
      const transaction = db.transaction(kStore, 'readwrite');
      transaction.objectStore(kStore).put(value, key);
      return whenDone(transaction, () => true);
    }).catch(() => false);
    return writing;
  }

  /// Keeps the option file named `name` with the text `text`; `edited`
  /// says it differs from the file or example it was loaded from, and
  /// `history` holds the editor's undo and redo steps.
  function saveOption(name, text, edited, history) {
    return put('option', { name: name, text: text, edited: edited, history: history });
  }

  /// Keeps `images` ([{name, bytes}], bytes an ArrayBuffer), in order.
  function saveImages(images) {
    return put('images', images.map((image) => ({ name: image.name, bytes: image.bytes })));
  }

  root.TintbrookStore = { load: load, saveOption: saveOption, saveImages: saveImages };
})(this);
