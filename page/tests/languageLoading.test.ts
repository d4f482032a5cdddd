import { expect, it } from 'vitest'
import { currentLang, setLanguage } from '../src/i18n'

// Its own file: the tables load once per module instance, and these start with English alone.
it('keeps the current table until the chosen one has loaded, and applies only the latest choice', async () => {
  const pending = setLanguage('th')
  expect(currentLang.value).toBe('en')
  await pending
  expect(currentLang.value).toBe('th')

  const overtaken = setLanguage('ja')
  const latest = setLanguage('ko')
  await Promise.all([overtaken, latest])
  expect(currentLang.value).toBe('ko')
})
