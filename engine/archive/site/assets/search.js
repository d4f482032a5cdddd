// The search box of an archive site: it searches every message of the archive from a prebuilt
// index, without a server. Pages opened from disk cannot fetch, so the index is a set of scripts
// (written by SearchIndexWriter), each loaded on demand by a <script> tag and calling one of the
// swSearch functions below. Text from messages only ever reaches the page as textContent.
;(function () {
  'use strict'

  var script = document.currentScript
  var root = (script && script.getAttribute('data-site-root')) || ''
  var HIT_LIMIT = 50
  var SNIPPET_BEFORE = 60
  var SNIPPET_LENGTH = 240
  // The same words as SiteWords.cpp: composed, lower case, runs of letters, marks, digits and "_".
  var WORD = /[\p{L}\p{M}\p{N}_]+/gu
  var WORD_MAX_CHARACTERS = 64

  var site = null
  var shards = {}
  var documentFiles = {}
  var loading = {}

  // Loads one file of the index once; resolves when it has run (and so registered itself).
  function load(name) {
    if (!loading[name]) {
      loading[name] = new Promise(function (resolve, reject) {
        var element = document.createElement('script')
        element.src = root + 'search/' + name
        element.onload = function () {
          resolve()
        }
        element.onerror = function () {
          delete loading[name]
          reject(new Error(name))
        }
        document.head.appendChild(element)
      })
    }
    return loading[name]
  }

  window.swSearch = {
    site: function (value) {
      site = value
    },
    words: function (shard, words) {
      shards[shard] = words
    },
    docs: function (file, documents) {
      documentFiles[file] = documents
    },
  }

  function wordsOf(text) {
    var found = []
    var match
    var normal = text.normalize('NFC').toLowerCase()
    WORD.lastIndex = 0
    while ((match = WORD.exec(normal)) !== null) {
      if (Array.from(match[0]).length <= WORD_MAX_CHARACTERS) found.push(match[0])
    }
    return found
  }

  // FNV-1a of the word's UTF-8 bytes, as searchShardOf in SearchIndexWriter.cpp.
  function shardOf(word) {
    var bytes = new TextEncoder().encode(word)
    var hash = 2166136261
    for (var i = 0; i < bytes.length; i++) {
      hash ^= bytes[i]
      hash = Math.imul(hash, 16777619) >>> 0
    }
    return hash & (site.shards - 1)
  }

  function postings(text) {
    var numbers = []
    var value = 0
    text.split(',').forEach(function (step) {
      value += parseInt(step, 36)
      numbers.push(value)
    })
    return numbers
  }

  function intersect(lists) {
    lists.sort(function (a, b) {
      return a.length - b.length
    })
    return lists[0].filter(function (number) {
      return lists.every(function (list) {
        return binarySearch(list, number)
      })
    })
  }

  function binarySearch(list, value) {
    var low = 0
    var high = list.length - 1
    while (low <= high) {
      var middle = (low + high) >> 1
      if (list[middle] === value) return true
      if (list[middle] < value) low = middle + 1
      else high = middle - 1
    }
    return false
  }

  // The site's locale when the browser knows it, else the browser's own.
  function locale() {
    try {
      return Intl.getCanonicalLocales(site.locale)
    } catch (error) {
      return undefined
    }
  }

  function label(name, count, shown) {
    var text = (site && site.labels[name]) || ''
    if (count !== undefined) text = text.replace('{count}', count.toLocaleString(locale()))
    if (shown !== undefined) text = text.replace('{shown}', shown.toLocaleString(locale()))
    return text
  }

  // The messages that hold every word of the query, newest first.
  function find(query) {
    var words = Array.from(new Set(wordsOf(query)))
    if (words.length === 0) return Promise.resolve([])
    var needed = Array.from(
      new Set(
        words.map(function (word) {
          return shardOf(word)
        }),
      ),
    )
    return Promise.all(
      needed.map(function (shard) {
        return load('w' + shard + '.js')
      }),
    ).then(function () {
      var lists = []
      for (var i = 0; i < words.length; i++) {
        var text = shards[shardOf(words[i])][words[i]]
        if (text === undefined) return []
        lists.push(postings(text))
      }
      return intersect(lists).reverse()
    })
  }

  function documentsOf(numbers) {
    var files = Array.from(
      new Set(
        numbers.map(function (number) {
          return Math.floor(number / site.perFile)
        }),
      ),
    )
    return Promise.all(
      files.map(function (file) {
        return load('d' + file + '.js')
      }),
    ).then(function () {
      return numbers.map(function (number) {
        return documentFiles[Math.floor(number / site.perFile)][number % site.perFile]
      })
    })
  }

  // The part of the text around the first word of the query, each of its words marked.
  function snippet(text, words) {
    var element = document.createElement('span')
    element.className = 'site-search__snippet'
    var normal = text.normalize('NFC')
    var hits = []
    var match
    WORD.lastIndex = 0
    while ((match = WORD.exec(normal)) !== null) {
      if (words.indexOf(match[0].toLowerCase()) !== -1)
        hits.push([match.index, match.index + match[0].length])
    }
    var start = hits.length > 0 ? Math.max(0, hits[0][0] - SNIPPET_BEFORE) : 0
    var end = Math.min(normal.length, start + SNIPPET_LENGTH)
    var at = start
    if (start > 0) element.appendChild(document.createTextNode('…'))
    hits.forEach(function (hit) {
      if (hit[0] < at || hit[1] > end) return
      element.appendChild(document.createTextNode(normal.slice(at, hit[0])))
      var mark = document.createElement('mark')
      mark.textContent = normal.slice(hit[0], hit[1])
      element.appendChild(mark)
      at = hit[1]
    })
    element.appendChild(document.createTextNode(normal.slice(at, end) + (end < normal.length ? '…' : '')))
    return element
  }

  function hitElement(document_, words) {
    var channel = site.channels[document_[0]]
    var link = document.createElement('a')
    link.className = 'site-search__hit'
    link.href = root + channel[2][document_[1]] + '#chatlog__message-container-' + document_[2]
    var place = document.createElement('span')
    place.className = 'site-search__place'
    place.textContent = channel[0] + ' / ' + channel[1]
    var author = document.createElement('span')
    author.className = 'site-search__author'
    author.textContent = document_[4]
    var time = document.createElement('time')
    time.className = 'site-search__time'
    time.dateTime = new Date(document_[3]).toISOString()
    time.textContent = new Date(document_[3]).toLocaleString(locale())
    var heading = document.createElement('span')
    heading.className = 'site-search__heading'
    heading.append(place, author, time)
    link.append(heading, snippet(document_[5], words))
    return link
  }

  function show(results, children) {
    results.replaceChildren.apply(results, children)
    results.hidden = children.length === 0
  }

  function note(text) {
    var element = document.createElement('p')
    element.className = 'site-search__note'
    element.textContent = text
    return element
  }

  var searchCount = 0

  function search(query, results) {
    var current = ++searchCount
    var words = Array.from(new Set(wordsOf(query)))
    if (words.length === 0) {
      show(results, [])
      return
    }
    find(query)
      .then(function (numbers) {
        return documentsOf(numbers.slice(0, HIT_LIMIT)).then(function (documents) {
          return { total: numbers.length, documents: documents }
        })
      })
      .then(function (found) {
        if (current !== searchCount) return
        if (found.total === 0) {
          show(results, [note(label('noResults'))])
          return
        }
        var list = document.createElement('div')
        list.className = 'site-search__hits'
        found.documents.forEach(function (document_) {
          list.appendChild(hitElement(document_, words))
        })
        var count =
          found.total > found.documents.length
            ? label('resultCountShown', found.total, found.documents.length)
            : label('resultCount', found.total)
        show(results, [note(count), list])
      })
      .catch(function () {
        if (current === searchCount) show(results, [note(label('searchFailed'))])
      })
  }

  function createBox() {
    var form = document.createElement('form')
    form.className = 'site-search'
    form.setAttribute('role', 'search')
    var input = document.createElement('input')
    input.type = 'search'
    input.className = 'site-search__input'
    input.placeholder = label('searchPlaceholder')
    input.setAttribute('aria-label', label('search'))
    var results = document.createElement('div')
    results.className = 'site-search__results'
    results.hidden = true
    results.setAttribute('aria-live', 'polite')
    form.append(input, results)
    var timer = null
    form.addEventListener('submit', function (event) {
      event.preventDefault()
      clearTimeout(timer)
      search(input.value, results)
    })
    input.addEventListener('input', function () {
      clearTimeout(timer)
      timer = setTimeout(function () {
        search(input.value, results)
      }, 250)
    })
    input.addEventListener('keydown', function (event) {
      if (event.key === 'Escape') show(results, [])
    })
    return form
  }

  function start() {
    load('site.js').then(function () {
      var box = createBox()
      var header = document.querySelector('.site-index__header')
      if (header) header.appendChild(box)
      else document.body.insertBefore(box, document.body.firstChild)
    })
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start)
  else start()
})()
